#ifndef VESKAR_FONTSUBSTITUTIONS_H
#define VESKAR_FONTSUBSTITUTIONS_H

// The forms name Windows font families this platform lacks; each is mapped to a font installed
// here. Call once after the application object exists.
void installFontSubstitutions();

#endif // VESKAR_FONTSUBSTITUTIONS_H
