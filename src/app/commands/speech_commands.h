#pragma once
// Reading aloud through the platform's speech engine, when there is one.

#include "commands/command.h"

class QTextToSpeech;

namespace velumo::app {

class SpeechCommands : public Command {
public:
    using Command::Command;

    void speak_current_page();
    void speak_document();
    void stop_speaking();

private:
    QTextToSpeech* _speech();
    QTextToSpeech* _speech_or_tell();

    QTextToSpeech* _tts = nullptr;  // created on first use
    bool _tts_missing = false;
};

}  // namespace velumo::app
