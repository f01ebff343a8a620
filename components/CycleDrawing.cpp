/*
 * Turns one cycle record into two strokes, each setting its own colour and width first, because
 * the pen keeps both from the stroke before.
 */
#include "components/CycleDrawing.h"

using zandor::TCycleRecord;

void DrawCurrentTrace(TPenChart& chart, const TCycleRecord& r, float tau, double y)
{
    chart.SetDataColor(clRed);
    chart.SetLineWidth(2);
    chart.MoveTo(r.DataCnt - double(tau), y);
    chart.DrawTo(r.DataCnt, y);
}

void DrawPotentialTrace(TPenChart& chart, const TCycleRecord& r, float tau)
{
    chart.SetDataColor(clBlue);
    chart.SetLineWidth(1);
    chart.MoveTo(r.DataCnt - double(tau), r.LastV);
    chart.DrawTo(r.DataCnt, r.NextV);
}

void DrawCycleTraces(TPenChart& chart, const TCycleRecord& r, float tau)
{
    DrawCurrentTrace(chart, r, tau, r.Level);
    // Drawn second, so its items follow the current's in the chart's list.
    DrawPotentialTrace(chart, r, tau);
}
