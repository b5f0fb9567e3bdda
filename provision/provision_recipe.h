#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// A provisioning recipe: one INI file saying what every unit of a run gets. Paths in it are
// relative to its folder. load() reports every mistake with its line before any unit is
// touched, and has already read and checked what the files hold.
struct Provision_recipe {
    struct Setting_key {
        uint16_t id = 0;
        std::optional<uint16_t> subid; // absent: every SUBID of the id
    };
    struct Check {
        uint16_t id = 0;    // a live parameter
        bool range = false; // MIN..MAX, else TEXT
        double min = 0;
        double max = 0;
        QString text;
        QString expected; // as written in the recipe
    };
    enum class Can_update : uint8_t { none, latest, version };

    QString path; // the recipe file

    int unit_type = 0; // [unit] type

    // [firmware]: file empty = no firmware step.
    QString firmware_file;    // absolute
    QByteArray firmware;      // its content, already past the upload guard
    QString firmware_version; // the text the unit must report in live parameter 2

    // [settings]: template and patch both empty = no settings step. The template is laid over
    // the unit's own settings, then the patch, then the kept settings are put back.
    QString template_file;      // absolute
    QByteArray template_stream; // the template's settings record stream (signed file or text form)
    QString patch_file;         // absolute
    QByteArray patch_stream;    // the settings to change, from the text form
    QList<Setting_key> keep;
    bool has_settings_step() const { return !template_stream.isEmpty() || !patch_stream.isEmpty(); }

    // [can]
    Can_update can_update = Can_update::none;
    int can_version = 0; // Can_update::version

    // [checks], in the file's order.
    QList<Check> checks;

    // [label]: either folder (absolute) or printer; neither = no label step (has_label()).
    // Model 0 is a label model of its own, so the model alone does not say whether to label.
    int label_model = 0;
    QString label_folder;
    QString label_printer;
    bool has_label() const { return !label_folder.isEmpty() || !label_printer.isEmpty(); }

    // [run]
    int parallel = 1;
    int retries = 0;
    int deadline_s = 3600;
    int lease_s = 120; // a claim not renewed for this long is another station's to take
    QString store;     // as written; a file path is made absolute against the recipe's folder
    // The store as a window, a log or a record may name it: an address without its password.
    QString store_shown() const;

    // [station] (the window's production view)
    QStringList station_serial; // stable port paths
    QString station_relay;      // HOST:PORT
    QStringList station_units;  // relay unit ids; empty = all
    bool station_autostart = false;

    // The largest recipe file, and the most its lines may hold besides comments and blank
    // lines (a recipe is a few hundred bytes; a long [checks] or [station] list some KiB).
    static constexpr qint64 max_file_size = 16 * 1024 * 1024;
    static constexpr qint64 max_content_size = 1024 * 1024;

    // Reads and checks the recipe. On failure returns nothing and sets `error` to one line per
    // mistake ("recipe.ini:7: [checks] 9999: no such live parameter").
    static std::optional<Provision_recipe> load(const QString &path, QString *error);
    // The same for a recipe's bytes, as if read from `path` (which names it and the folder its
    // paths are relative to).
    static std::optional<Provision_recipe> read(const QByteArray &bytes, const QString &path,
                                                QString *error);
};
