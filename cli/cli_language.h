#pragma once

#include "cli_command.h"

#include <QTranslator>

// The language of a command's texts while it runs: the program's own Russian, or with
// --lang en the English the window shows in English (installed for this object's lifetime).
class Cli_language
{
public:
    explicit Cli_language(const cli_global_options &options);

private:
    QTranslator english; // takes itself off the application when destroyed
};
