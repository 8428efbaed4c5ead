#ifndef VESKAR_CJKFONTS_H
#define VESKAR_CJKFONTS_H

// The forms name the Windows font families "黑体", "宋体", "SimSun" and "Microsoft YaHei", which
// this platform lacks; they are mapped to the CJK font installed here, so Chinese text renders
// with real glyphs. Call once after the application object exists.
void installCjkFontSubstitutions();

#endif // VESKAR_CJKFONTS_H
