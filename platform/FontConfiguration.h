#ifndef VESKAR_FONTCONFIGURATION_H
#define VESKAR_FONTCONFIGURATION_H

// Reads the font configuration and its caches, the largest piece of work before the first
// window that needs neither the display nor the application object, so it can run on a thread
// of its own while the application object connects to the display; the toolkit then finds it
// done. Finish it before the first text is laid out.
void readFontConfiguration();

#endif // VESKAR_FONTCONFIGURATION_H
