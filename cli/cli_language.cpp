#include "cli_language.h"

#include "configurator_resources.h"

#include <QCoreApplication>

Cli_language::Cli_language(const cli_global_options &options)
{
    init_configurator_resources();
    if (options.language == QLatin1String("en") &&
        english.load(QStringLiteral(":/QtLanguage_en.qm")))
        QCoreApplication::installTranslator(&english);
}
