#include "USheet_Services.h"

#include <QDir>
#include <QLibrary>
#include <QStringList>

#ifndef QUILLON_SHEET_MODULE_DIR
#define QUILLON_SHEET_MODULE_DIR "."
#endif

namespace {

const TSheet_Services *Services_In_Use = nullptr;

} // namespace

const TSheet_Services *Load_Sheet_Module(const QString &programDir, QString *reason)
{
    const QStringList dirs = {programDir,
                              QDir::cleanPath(programDir + u'/' + QStringLiteral(QUILLON_SHEET_MODULE_DIR))};
    QStringList failures;
    for (const QString &dir : dirs) {
        QLibrary module(dir + u'/' + QLatin1StringView(Sheet_Module_Name));
        if (!module.load()) {
            failures << module.errorString();
            continue;
        }
        using TEntry = const TSheet_Services *(*)();
        if (const auto entry = reinterpret_cast<TEntry>(module.resolve(Sheet_Module_Entry)))
            return entry();
        failures << module.errorString();
    }
    failures.removeDuplicates();
    if (reason)
        *reason = QStringLiteral("the sheet module cannot be loaded (it comes with the window program): ") +
                  failures.join(QStringLiteral("; "));
    return nullptr;
}

void Use_Sheet_Services(const TSheet_Services *services)
{
    Services_In_Use = services;
}

const TSheet_Services *Sheet_Services()
{
    return Services_In_Use;
}
