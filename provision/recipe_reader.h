#pragma once

#include "provision_recipe.h"
#include "recipe_ini.h"
#include "user_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the files that say what units get: a recipe, and a fleet campaign, which shares the
// recipe's steps ([unit], [firmware], [settings], [can], [checks]) and adds sections of its own.
// Every mistake is kept with its line ("recipe.ini:7: [checks] 9999: no such live parameter")
// and all of them are reported at once; the files a recipe names are read and checked here,
// before any unit is touched. What is wrong is said in the language installed (the window's, or
// the command line's --lang); the place ("FILE:LINE: [section] key: ") is the file's own words.
class Recipe_reader
{
    Q_DECLARE_TR_FUNCTIONS(Recipe_reader)

public:
    // The kind of file read, as its size errors name it.
    enum class File_kind { recipe, campaign };

    // The sections a kind of file takes, in the order the error lines list them, each with its
    // keys ([checks] takes live parameter ids instead).
    struct Section_keys {
        QString section;
        QStringList keys;
    };
    using Form = QList<Section_keys>;
    static Form recipe_form();

    // A file of this kind, at most Provision_recipe::max_file_size bytes, or nothing with
    // `error` set.
    static std::optional<QByteArray> read_file(const QString &path, File_kind kind,
                                               QString *error);
    // Its lines: UTF-8 text (a byte order mark dropped) without zero bytes, its content within
    // Provision_recipe::max_content_size; else nothing, with the line at fault in `error`.
    static std::optional<Recipe_ini> parse_bytes(const QByteArray &bytes, const QString &path,
                                                 File_kind kind, QString *error);
    // Why a file the recipe names could not be read ("no such file: PATH").
    static QString file_problem(User_file::Problem problem, const QString &path);

    Recipe_reader(const QString &path, const Recipe_ini &ini, const Form &form);

    // The sections a recipe and a campaign share.
    void read_steps();
    // The recipe's own: [label], [run] (parallel, retries, deadline, store), [station].
    void read_recipe_sections();

    Provision_recipe &recipe() { return result; }
    // Whether no mistake was found; else `error` gets one line per mistake, in line order.
    bool finish(QString *error);

    // For the sections of another kind of file: the same error lines and lookups.
    void fail(int line, const QString &section, const QString &key, const QString &what);
    void fail(const Recipe_ini::Entry &entry, const QString &what);
    // The first well-formed entry of a key that has a value.
    const Recipe_ini::Entry *find(const QString &section, const QString &key) const;
    bool given(const QString &section, const QString &key) const;
    bool has_section(const QString &section) const;
    int section_line(const QString &section) const;
    // A path relative to the file's folder, made absolute.
    QString absolute(const QString &value) const;
    // A whole number in min..max from `e`, or nothing (the mistake reported with `what`).
    std::optional<int> bounded(const Recipe_ini::Entry &e, int min, int max, const QString &what);
    const Recipe_ini &ini() const { return recipe_ini; }

    static std::optional<int> whole_number(const QString &text);
    static std::optional<double> number(const QString &text);
    // A comma-separated list, each item trimmed.
    static QStringList list_items(const QString &value);

private:
    struct Error {
        int line = 0;
        QString text;
    };

    void check_shape();
    void read_unit();
    void read_firmware_section();
    void read_settings();
    void read_patch(const Recipe_ini::Entry &patch);
    void read_keep(const Recipe_ini::Entry &keep);
    void read_can();
    void check_can_update(const Recipe_ini::Entry &update);
    void read_checks();
    bool read_expected(const Recipe_ini::Entry &e, Provision_recipe::Check &check);
    void read_label();
    void read_label_model();
    void read_run();
    void read_store(const Recipe_ini::Entry &e);
    void read_station();
    void read_station_serial(const Recipe_ini::Entry &e);
    void read_station_relay(const Recipe_ini::Entry &e);
    void read_station_units(const Recipe_ini::Entry &e);
    const QStringList *keys_of(const QString &section) const;

    const QString recipe_path;
    const Recipe_ini &recipe_ini;
    const Form file_form;
    const QDir recipe_folder;
    Provision_recipe result;
    QList<Error> errors;
};
