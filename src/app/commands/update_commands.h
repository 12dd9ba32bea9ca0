#pragma once
// Looking for a newer version. The requests run on a thread of their own: the window stays
// responsive however long the service takes to answer.

#include <QPointer>

#include <optional>

#include "commands/command.h"
#include "services/update.h"

namespace velumo::services {
class BackgroundTask;
}

namespace velumo::app {

class UpdateCommands : public Command {
public:
    using Command::Command;

    // A quiet check says nothing when there is no update and passes over a skipped version. A
    // check asked for while one runs joins it (an explicit one makes it explicit).
    void check_updates(bool quiet);
    // True while the service is being asked.
    bool checking() const;

private:
    void answer(const services::UpdateCheck& check);

    QPointer<services::BackgroundTask> running_;
    bool quiet_ = true;
};

}  // namespace velumo::app
