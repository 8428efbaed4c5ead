#ifndef VESKAR_FORMFONTS_H
#define VESKAR_FORMFONTS_H

// Loads the font database and a font of each family the forms name (黑体, 宋体, Arial), which the
// first window would otherwise load while it is built and first painted. Under Wine each family
// costs tens of milliseconds the first time (黑体 and 宋体 are CJK faces), so the start loads them
// while it waits for the machine code's commands. Shows nothing; call on the GUI thread once the
// application object exists and the font substitutions are installed.
void preloadFormFonts();

#endif // VESKAR_FORMFONTS_H
