/*
 * Filters a copy of the system environment, leaving the program's own variables as they are.
 */
#include "child_environment.h"

#include <QStringList>

namespace velumo {

QProcessEnvironment child_environment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() is a separate list, so removing entries does not disturb the loop.
    for (const QString& name : environment.keys()) {
        const QString upper = name.toUpper();
        if (upper.startsWith("VELUMO_") && upper.contains("PASSWORD"))
            environment.remove(name);
    }
    return environment;
}

}  // namespace velumo
