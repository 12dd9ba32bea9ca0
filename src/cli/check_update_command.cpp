// velumo-cli check-update [--base URL]: asks the update service as the editor's explicit check
// does; prints "VERSION URL" for an update, or "güncel" (when no address answers, the explicit
// check's words on standard error and status 1). --base asks that site instead of the
// product's (its /v1/update, then /update.json).

#include <QSettings>
#include <QUrl>

#include <iostream>

#include "command.h"
#include "core/brand.h"
#include "core/errors.h"
#include "services/update.h"

namespace velumo::cli {

namespace {

services::UpdateSource source(const Args& args) {
    if (auto base = args.value("base")) {
        const QString address = QString::fromStdString(*base).trimmed();
        if (!services::is_web_address(address))
            throw Failure("--base bir http ya da https adresi olmalı: " + *base);
        return {address, address};
    }
    QSettings settings(QString::fromUtf8(brand::ORG_NAME), QString::fromUtf8(brand::APP_NAME));
    const services::UpdateSource configured = services::update_source(settings);
    if (settings.status() != QSettings::NoError)
        throw Failure("Ayarlar okunamadı: " + settings.fileName().toStdString());
    if (!services::is_web_address(configured.service_base))
        throw Failure("Ayarlardaki update_base_url bir http ya da https adresi değil.");
    return configured;
}

int run(const Args& args) {
    const services::UpdateCheck check = services::fetch_update(source(args));
    if (check.update)
        std::cout << check.update->version.toStdString() << ' ' << check.update->url.toStdString() << '\n';
    else if (check.answered)
        std::cout << "güncel\n";
    else
        throw Failure(services::UPDATE_UNREACHABLE);
    return 0;
}

}  // namespace

Command check_update_command() { return {"check-update", "check-update [--base URL]", 0, {{"base"}, {}}, run}; }

}  // namespace velumo::cli
