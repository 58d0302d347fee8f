// Marks what a shared library of the project shows its host; everything else is hidden.
#pragma once

#define KESTRION_EXPORT __attribute__((visibility("default")))
