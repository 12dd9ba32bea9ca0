#pragma once
// The Help menu: about box, the product's web pages, the terms and the source notice.

#include "commands/command.h"

namespace velumo::app {

class HelpCommands : public Command {
public:
    using Command::Command;

    void about();
    void open_website();
    void open_help();
    void show_terms();
    void open_terms_page();
    void open_downloads();
    void show_source();
};

}  // namespace velumo::app
