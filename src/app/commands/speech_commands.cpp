#include "speech_commands.h"

#include <QMessageBox>
#include <QTextToSpeech>

#include "controller/page_queries.h"
#include "core/brand.h"

namespace velumo::app {

namespace {
constexpr qsizetype kPageLimit = 8000;
constexpr qsizetype kDocumentLimit = 12000;

// A page that cannot be read has nothing to read aloud.
QString readable_text(DocumentController& controller, int page) {
    try {
        return page_text(controller, page);
    } catch (const std::exception&) {
        return {};
    }
}
}  // namespace

// Created on first use; a missing engine is remembered for the rest of the run.
QTextToSpeech* SpeechCommands::_speech() {
    if (_tts || _tts_missing)
        return _tts;
    auto* engine = new QTextToSpeech(this);
    if (engine->state() == QTextToSpeech::Error || QTextToSpeech::availableEngines().isEmpty()) {
        delete engine;
        _tts_missing = true;
        return nullptr;
    }
    // The documents are Turkish: a Turkish voice where the engine has one, whatever the
    // system's locale (often C on a fresh machine, which reads them with English sounds).
    for (const QLocale& locale : engine->availableLocales()) {
        if (locale.language() == QLocale::Turkish) {
            engine->setLocale(locale);
            break;
        }
    }
    _tts = engine;
    return _tts;
}

// The engine, or nothing after telling the user that there is no speech here.
QTextToSpeech* SpeechCommands::_speech_or_tell() {
    QTextToSpeech* speech = _speech();
    if (!speech)
        QMessageBox::information(parent(), brand::APP_NAME, "Bu sistemde sesli okuma kullanılamıyor.");
    return speech;
}

void SpeechCommands::speak_current_page() {
    if (!controller().has_pages())
        return;
    QTextToSpeech* speech = _speech_or_tell();
    if (!speech)
        return;
    const QString text = readable_text(controller(), controller().view().page_index).trimmed();
    if (text.isEmpty()) {
        status("Bu sayfada okunacak metin yok", 3000);
        return;
    }
    speech->say(text.left(kPageLimit));
    status("Sayfa okunuyor…", 3000);
}

void SpeechCommands::speak_document() {
    if (!controller().has_pages())
        return;
    QTextToSpeech* speech = _speech_or_tell();
    if (!speech)
        return;
    QStringList pages;
    qsizetype collected = 0;
    const int count = controller().page_count();
    for (int i = 0; i < count && collected <= kDocumentLimit; ++i) {
        const QString page = readable_text(controller(), i);
        collected += page.size();
        pages << page;
    }
    const QString text = pages.join("\n").trimmed();
    if (text.isEmpty()) {
        status("Belgede okunacak metin yok", 3000);
        return;
    }
    speech->say(text.left(kDocumentLimit));
    status("Belge okunuyor…", 3000);
}

void SpeechCommands::stop_speaking() {
    if (QTextToSpeech* speech = _speech())
        speech->stop();
}

}  // namespace velumo::app
