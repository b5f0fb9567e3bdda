#include "translated_text.h"

#include "configurator_resources.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QThread>
#include <QTranslator>

#include <utility>

namespace
{

// The window's texts as its installed translation gives them, kept until the translation changes
// (a language switch): a page-set rebuild asks for the same few hundred texts thousands of times.
// Kept by the addresses of the texts, which are the program's own static source texts.
class Installed_texts : public QObject
{
public:
    Installed_texts() { QCoreApplication::instance()->installEventFilter(this); }

    QString translate(const char *context, const char *source)
    {
        const Key key{context, source};
        const auto known = texts.constFind(key);
        if (known != texts.cend())
            return known.value();
        return *texts.insert(key, QCoreApplication::translate(context, source));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            texts.clear();
        return QObject::eventFilter(watched, event);
    }

private:
    using Key = std::pair<const char *, const char *>;
    QHash<Key, QString> texts;
};

QString installed_text(const char *context, const char *source)
{
    // The cache serves the application's own thread, where the window asks.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return QCoreApplication::translate(context, source);
    static Installed_texts *const cache = new Installed_texts;
    return cache->translate(context, source);
}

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
        return installed_text(context, source);
    if (language == 1) {
        const QString english_text = english().translate(context, source);
        if (!english_text.isEmpty())
            return english_text;
    }
    return QString::fromUtf8(source);
}
