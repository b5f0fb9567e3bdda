/*
 * Builds the security page as rows of a settings tree. The PIN panel comes first as a top-level
 * row; sections for phones and keys follow only if the unit's capabilities report authorization
 * and a nonzero count. Editors are made through the tree, which binds each to a field of the
 * record and refreshes it with the page set. Rows only collect in the tree until show() hands the
 * model and widgets to the view, so that call comes last.
 */
#include "security_page.h"

#include "check_edit_shapes.h"
#include "check_edit_widget.h"
#include "device_config.h"
#include "line_edit_widget.h"
#include "own_setting.h"
#include "settings_tree.h"
#include "settings_views.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItem>
#include <QVBoxLayout>

namespace
{

// Gives the free functions below a tr() that looks texts up in the MainWindow context, where their
// translations are shared with the other pages.
struct Security_texts {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

constexpr uint16_t pin_protection_setting = 3252;
constexpr uint16_t phone_setting = 3253;

constexpr int32_t pin_digits = 4;   // the fifth byte stays the terminating zero
constexpr int32_t phone_bytes = 12; // the thirteenth byte stays the terminating zero
// Two hexadecimal digits per byte: the key mask therefore has sixteen H places.
constexpr int32_t identifier_bytes = 8;

// The access PIN and whether commands over USB, Bluetooth and SMS need it, in one row.
QWidget *pin_panel(const Settings_page_context &ctx, Settings_tree &tree)
{
    auto *panel = new QWidget(ctx.container);
    auto *layout = new QVBoxLayout(panel);
    check_edit_widget *protection = tree.check_edit(
        check_box_only(Security_texts::tr("Защитить устройство пин-кодом при использовании USB, "
                                          "Bluetooth, SMS-команд:"),
                       tree.field(pin_protection_setting)),
        panel);
    // In a Qt mask '0' is an optional digit, so a PIN of fewer than four digits can be typed.
    // LINE_TEXT keeps characters, not a number: 0042 keeps its zeros.
    line_edit_widget *pin = tree.line_edit(
        {Security_texts::tr("Пин-код доступа к устройству:"), tree.field(own_setting::access_pin),
         pin_digits, QString(), QStringLiteral("0000;-"), QString(), LINE_TEXT},
        panel);
    pin->editor()->setFixedWidth(Settings_tree::text_editor_width);
    pin->follow_rule(own_setting::access_pin, 0, ctx.language);
    layout->addWidget(protection);
    layout->addWidget(pin);
    return panel;
}

void add_phones(Settings_tree &tree, int count, int language)
{
    // A plus and digits, no more than the field holds: a longer mask would let a number be typed
    // in full and then be stored cut short (the editor's mask takes over from its length check).
    const QString phone_mask = QLatin1Char('+') + QString(phone_bytes - 1, QLatin1Char('9'));
    QStandardItem *section = tree.add_section(Security_texts::tr("Авторизованные телефоны"));
    // Subindexes start at 0, captions at 1: "Номер телефона 1" edits subindex 0.
    for (int i = 0; i < count; ++i) {
        line_edit_widget *phone =
            tree.line_edit({Security_texts::tr("Номер телефона %1:").arg(i + 1),
                            tree.field(phone_setting, uint16_t(i)), phone_bytes, QString(),
                            phone_mask, QString(), LINE_TEXT});
        phone->editor()->setFixedWidth(Settings_tree::text_editor_width);
        phone->follow_rule(phone_setting, 0, language);
        tree.add_widget_row(section, phone);
    }
}

void add_keys(Settings_tree &tree, int count)
{
    QStandardItem *section = tree.add_section(Security_texts::tr("Авторизованные ключи"));
    for (int i = 0; i < count; ++i)
        tree.add_widget_row(
            section, tree.identifier_row({Security_texts::tr("Ключ %1").arg(i + 1),
                                          tree.field(own_setting::key_list, uint16_t(i)),
                                          identifier_bytes, QString(),
                                          QStringLiteral(">HHHHHHHHHHHHHHHH"), QString(), LINE_HEX},
                                         true));
    // A click only emits add_key_requested on the page set's views; nothing is written to the
    // record here.
    tree.add_widget_row(section, tree.request_button(Security_texts::tr("Добавить ключи"),
                                                     &Settings_views::add_key_requested));
}

} // namespace

void build_security_page(const Settings_page_context &ctx, QTreeView *view)
{
    // The builder can be a local: the model belongs to ctx.holder and the widgets to ctx.container
    // until the view adopts them.
    Settings_tree tree(ctx, view);
    tree.add_widget_row(nullptr, pin_panel(ctx, tree));

    const Unit_capabilities &caps = ctx.record->caps();
    if (caps.has_authorization) {
        if (caps.phone_count)
            add_phones(tree, caps.phone_count, ctx.language);
        if (caps.key_count)
            add_keys(tree, caps.key_count);
    }
    tree.show();
}
