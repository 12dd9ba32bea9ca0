// Reading aloud through the platform's speech engine, when there is one.

#include <QMessageBox>
#include <QTextToSpeech>

#include "core/brand.h"
#include "engine/plain_text.h"
#include "main_window.h"

namespace velumo::app {

namespace {
constexpr qsizetype kPageLimit = 8000;
constexpr qsizetype kDocumentLimit = 12000;
}  // namespace

// Created on first use; a missing engine is remembered for the rest of the run.
QTextToSpeech* MainWindow::_speech() {
    if (_tts || _tts_missing)
        return _tts;
    auto* engine = new QTextToSpeech(this);
    if (engine->state() == QTextToSpeech::Error || QTextToSpeech::availableEngines().isEmpty()) {
        delete engine;
        _tts_missing = true;
        return nullptr;
    }
    _tts = engine;
    return _tts;
}

// The engine, or nothing after telling the user that there is no speech here.
QTextToSpeech* MainWindow::_speech_or_tell() {
    QTextToSpeech* speech = _speech();
    if (!speech)
        QMessageBox::information(this, brand::APP_NAME, "Bu sistemde sesli okuma kullanılamıyor.");
    return speech;
}

void MainWindow::speak_current_page() {
    if (!has_pages())
        return;
    QTextToSpeech* speech = _speech_or_tell();
    if (!speech)
        return;
    QString text;
    try {
        text = QString::fromStdString(engine::page_plain_text(session().doc(), page_index())).trimmed();
    } catch (const std::exception&) {
        // A page MuPDF cannot read has nothing to read aloud.
    }
    if (text.isEmpty()) {
        _show_status("Bu sayfada okunacak metin yok", 3000);
        return;
    }
    speech->say(text.left(kPageLimit));
    _show_status("Sayfa okunuyor…", 3000);
}

void MainWindow::speak_document() {
    if (!has_pages())
        return;
    QTextToSpeech* speech = _speech_or_tell();
    if (!speech)
        return;
    QStringList pages;
    qsizetype collected = 0;
    const int count = session().doc().page_count();
    for (int i = 0; i < count && collected <= kDocumentLimit; ++i) {
        QString page;
        try {
            page = QString::fromStdString(engine::page_plain_text(session().doc(), i));
        } catch (const std::exception&) {
            // An unreadable page adds nothing to what is read aloud.
        }
        collected += page.size();
        pages << page;
    }
    const QString text = pages.join("\n").trimmed();
    if (text.isEmpty()) {
        _show_status("Belgede okunacak metin yok", 3000);
        return;
    }
    speech->say(text.left(kDocumentLimit));
    _show_status("Belge okunuyor…", 3000);
}

void MainWindow::stop_speaking() {
    if (QTextToSpeech* speech = _speech())
        speech->stop();
}

}  // namespace velumo::app
