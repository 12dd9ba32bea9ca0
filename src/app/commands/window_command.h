#pragma once
// The base of the command classes that drive the window's own widgets and the other command
// classes: they reach them through the window itself.

#include "commands/command.h"

namespace velumo::app {

class MainWindow;

class WindowCommand : public Command {
public:
    WindowCommand(const CommandContext& context, MainWindow& window) : Command(context), window_(window) {}

protected:
    MainWindow& window() const { return window_; }

private:
    MainWindow& window_;
};

}  // namespace velumo::app
