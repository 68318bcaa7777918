#pragma once

#include <QString>

// `Lab_Ris`: the incomplete passwords of a run divided by the complete ones (the incomplete count
// alone while none is complete), with two decimals and at least two integer digits, Italian
// decimal comma ("00,50", "03,00").
QString RatioText(int incomplete, int complete);
