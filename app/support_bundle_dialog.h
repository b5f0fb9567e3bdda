#pragma once

#include <QDialog>

class QTreeWidget;
class Support_bundle;

// What a support bundle holds, before it is saved: its files with their sizes and contents,
// every value it masks and how, and what it leaves out. "Сохранить…" accepts.
class Support_bundle_dialog : public QDialog
{
    Q_OBJECT
public:
    explicit Support_bundle_dialog(const Support_bundle &bundle, QWidget *parent = nullptr);

    QTreeWidget *files() const { return file_list; }
    QTreeWidget *masked() const { return masked_list; }

private:
    QTreeWidget *file_list;
    QTreeWidget *masked_list;
};
