/*
 * Writes the text as UTF-8 through User_file and narrows that class's problems to the results a
 * LOG can have; one not named here counts as cannot_write.
 */
#include "log_file.h"

#include "user_file.h"

#include <QDebug>

log_file::Result log_file::save(const QString &path, const QString &text)
{
    switch (User_file::write(path, text.toUtf8())) {
    case User_file::Problem::none:
        return Result::ok;
    case User_file::Problem::not_regular:
        return Result::not_regular;
    case User_file::Problem::no_folder:
        qDebug() << "Error file opening";
        return Result::cannot_open;
    default:
        return Result::cannot_write;
    }
}
