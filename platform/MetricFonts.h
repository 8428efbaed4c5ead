#ifndef VESKAR_METRICFONTS_H
#define VESKAR_METRICFONTS_H

// The forms name "Arial", which this platform lacks. Its stand-in would be whatever the font
// configuration picks, often the much wider DejaVu Sans, which clips the forms' fixed labels;
// Liberation Sans (fonts-liberation2) has Arial's metrics. Call once after the application
// object exists.
void installMetricFontSubstitutions();

#endif // VESKAR_METRICFONTS_H
