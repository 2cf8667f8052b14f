#include "gui/ProgressGauge.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/window.h>

namespace
{
// The picture of the gauge: a framed trough, the done part in the selection
// colour, and the window's label (the percentage) centred on it, in the
// colour that reads on each part.
class GaugeView : public wxWindow
{
public:
    GaugeView(wxWindow* parent, const wxGauge* gauge)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE, wxS("gaugeView")),
          m_gauge(gauge)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        // As high as a line of text with some air, so that it is seen.
        SetMinSize(wxSize(-1, GetCharHeight() + 8));
        Bind(wxEVT_PAINT, &GaugeView::OnPaint, this);
    }

    // A label is text, not a child: keep it from being drawn by anyone else.
    void SetLabel(const wxString& label) override { m_label = label; }
    wxString GetLabel() const override { return m_label; }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        const wxSize size = GetClientSize();
        const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        const wxColour done = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
        dc.SetBrush(wxBrush(face));
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
        dc.DrawRectangle(0, 0, size.x, size.y);

        const int range = m_gauge->GetRange();
        const int value = m_gauge->GetValue();
        int width = 0;
        if (range > 0 && value > 0)
            width = static_cast<int>(static_cast<long long>(size.x - 2) * std::min(value, range) / range);
        const wxRect filled(1, 1, width, size.y - 2);
        if (width > 0)
        {
            dc.SetBrush(wxBrush(done));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(filled);
        }

        if (m_label.empty())
            return;
        dc.SetFont(GetFont());
        const wxSize extent = dc.GetTextExtent(m_label);
        const wxPoint at((size.x - extent.x) / 2, (size.y - extent.y) / 2);
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
        {
            wxDCClipper rest(dc, wxRect(filled.GetRight() + 1, 0, size.x, size.y));
            dc.DrawText(m_label, at);
        }
        if (width > 0)
        {
            wxDCClipper clip(dc, filled);
            dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
            dc.DrawText(m_label, at);
        }
    }

    const wxGauge* m_gauge;
    wxString m_label;
};
}

ProgressGauge::ProgressGauge(wxWindow* parent)
    : wxGauge(parent, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH,
              wxDefaultValidator, wxS("gauge")),
      m_view(nullptr),
      m_showFigure(false),
      m_percent(-1)
{
    Hide();
    m_view = new GaugeView(parent, this);
    wxGauge::SetValue(0);
}

void ProgressGauge::ShowFigure(bool show)
{
    m_showFigure = show;
    UpdateView();
}

void ProgressGauge::SetRange(int range)
{
    wxGauge::SetRange(range);
    UpdateView();
}

void ProgressGauge::SetValue(int value)
{
    wxGauge::SetValue(value);
    UpdateView();
}

void ProgressGauge::UpdateView()
{
    // Redrawn when the figure changes: a scan sets the value at every page.
    const int range = GetRange();
    int percent = -1;
    if (m_showFigure)
        // Rounded up: a scan that has read anything shows at least 1 %, and
        // 100 % only once it has read everything.
        percent = range > 0 ? static_cast<int>((100LL * std::max(0, std::min(GetValue(), range)) + range - 1) / range)
                            : 0;
    if (m_view == nullptr || percent == m_percent)
        return;
    m_percent = percent;
    m_view->SetLabel(percent >= 0 ? wxString::Format(wxS("%d %%"), percent) : wxString());
    m_view->Refresh();
}
