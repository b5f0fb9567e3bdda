#pragma once

// Registers the icons, logos, label templates and the English translation compiled into this
// static library, which the linker would otherwise drop. Safe to call more than once.
void init_configurator_resources();
