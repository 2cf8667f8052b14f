#ifndef VIMETRA_GUI_PROGRESSGAUGE_H
#define VIMETRA_GUI_PROGRESSGAUGE_H

#include <wx/gauge.h>

// The gauge of a running scan. The analyser moves a wxGauge (SetRange,
// SetValue); GTK's own progress bar is a line two or three pixels high in
// the usual themes and shows no figure. So this gauge is never shown itself:
// it passes every change on to its view, a bar as high as a line of text,
// drawn here, with the percentage on it while a scan runs.
class ProgressGauge : public wxGauge
{
public:
    explicit ProgressGauge(wxWindow* parent);

    // The window to put on screen in place of the gauge.
    wxWindow* GetView() const { return m_view; }
    // Whether the percentage is written on the bar (while a scan runs).
    void ShowFigure(bool show);

    void SetRange(int range) override;
    void SetValue(int value) override;

private:
    void UpdateView();

    wxWindow* m_view;
    bool m_showFigure;
    int m_percent;  // what the view shows, -1 for no figure
};

#endif
