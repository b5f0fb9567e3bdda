#include "translated_text.h"

#include "configurator_resources.h"

#include <QCoreApplication>
#include <QTranslator>

namespace
{

const QTranslator &english()
{
    static const QTranslator *const translator = [] {
        init_configurator_resources();
        auto *loaded = new QTranslator;
        loaded->load(QStringLiteral(":/QtLanguage_en.qm")); // without it, texts stay Russian
        return loaded;
    }();
    return *translator;
}

} // namespace

QString translated_text(const char *context, const char *source, int language)
{
    if (!source)
        return QString();
    if (language & text_language::installed_flag)
        return QCoreApplication::translate(context, source);
    if (language == 1) {
        const QString english_text = english().translate(context, source);
        if (!english_text.isEmpty())
            return english_text;
    }
    return QString::fromUtf8(source);
}
