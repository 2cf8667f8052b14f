/*
 * Builds a MyFrame for each test, drives it as a user would and reads back what it shows. Input
 * goes in either as events handed straight to the frame (Command, Drop) or as simulated keys and
 * clicks, which take effect while Pump turns the event loop until a condition holds or time runs
 * out. Readers then find the fields, tools and tracks among the frame's child windows. Between
 * SetUp and TearDown, toolkit assertions and unexpected dialogs count as test failures, and log
 * messages go to the fixture's own target.
 */
#include "tests/gui/WindowFixture.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/toplevel.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "app/FileNameEncoding.h"
#include "app/MyApp.h"
#include "gui/InfoField.h"
#include "gui/MyFrame.h"
#include "tests/TestFiles.h"

namespace
{
// ADD_FAILURE is not fatal: the test is marked failed but runs on past the assertion.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE() << "toolkit assertion " << cond.utf8_string() << " " << msg.utf8_string() << " in "
                  << func.utf8_string() << " at " << file.utf8_string() << ":" << line;
}

wxPanel* PanelOf(MyFrame* frame)
{
    for (wxWindow* child : frame->GetChildren())
        if (wxPanel* panel = dynamic_cast<wxPanel*>(child))
            return panel;
    return nullptr;
}
}

void WindowFixture::CapturedLog::DoLogTextAtLevel(wxLogLevel, const wxString& text)
{
    messages.push_back(text.utf8_string());
}

// Any result other than wxID_NONE keeps the dialog from being shown and becomes what ShowModal
// returns. The hook registered last is asked first, so a wxTEST_DIALOG inside a test answers
// before this one.
int WindowFixture::UnexpectedDialogs::Enter(wxDialog* dialog)
{
    ADD_FAILURE() << "unexpected dialog \"" << dialog->GetTitle().utf8_string() << "\"";
    return wxID_CANCEL;
}

std::string WindowFixture::Bytes(const wxString& text)
{
    return FileNameEncoding::ToBytes(text);
}

wxString WindowFixture::Path(const std::string& bytes)
{
    return FileNameEncoding::FromBytes(bytes.c_str());
}

void WindowFixture::SetUp()
{
    // The handlers go in before the frame is built, so that trouble in its constructor is caught
    // too.
    wxSetAssertHandler(FailOnAssert);
    previousLog = wxLog::SetActiveTarget(&log);
    unexpected.Register();
    frame = new MyFrame(wxS("Vimetra"), &wxGetApp());
    frame->Centre();
    frame->Show(true);
    Pump(50);
}

void WindowFixture::TearDown()
{
    if (frame != nullptr)
        frame->Destroy();
    // Destroy only schedules the deletion of a top-level window; the event turns and the idle pass
    // carry it out while the log and the dialog hook are still in place.
    Pump(20);
    wxTheApp->ProcessIdle();
    unexpected.Unregister();
    wxLog::SetActiveTarget(previousLog);
}

// Runs at least one turn, even for 0 milliseconds, and tests done after each. Running out of time
// is not reported, so callers check their condition again afterwards.
void WindowFixture::Pump(int milliseconds, const std::function<bool()>& done)
{
    const wxLongLong end = wxGetLocalTimeMillis() + milliseconds;
    do
    {
        wxTheApp->Yield(true);
        if (done && done())
            return;
        wxMilliSleep(2);
    } while (wxGetLocalTimeMillis() < end);
}

void WindowFixture::RunNestedLoop(int milliseconds, const std::function<bool()>& done)
{
    const wxLongLong end = wxGetLocalTimeMillis() + milliseconds;
    // Without events the loop would sleep, so the timer wakes it every 5 ms to test done and the
    // deadline. Here done is called unconditionally and must not be empty.
    wxGUIEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done() || wxGetLocalTimeMillis() >= end)
            loop.Exit();
    });
    timer.Start(5);
    loop.Run();
    timer.Stop();
}

void WindowFixture::Choose(wxFileDialog* dialog, const std::string& path)
{
    const wxString wanted = Path(path);
    dialog->SetPath(wanted);
    // The open dialog takes several files: its paths are read as a list.
    const auto chosen = [dialog] {
        if (!dialog->HasFlag(wxFD_MULTIPLE))
            return dialog->GetPath();
        wxArrayString paths;
        dialog->GetPaths(paths);
        // No path or several give an empty string, which does not match a wanted path, so the wait
        // goes on.
        return paths.size() == 1 ? paths[0] : wxString();
    };
    Pump(3000, [&] { return chosen() == wanted; });
    EXPECT_EQ(wanted, chosen());
}

// ProcessEvent runs the handler before returning, so a modal dialog that the command opens must be
// expected around this call.
void WindowFixture::Command(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
}

void WindowFixture::Drop(const std::vector<std::string>& paths, bool wait)
{
    // The event owns the array, as the toolkit's drop target hands it over.
    wxString* files = new wxString[paths.size()];
    for (size_t i = 0; i < paths.size(); ++i)
        files[i] = Path(paths[i]);
    wxDropFilesEvent event(wxEVT_DROP_FILES, static_cast<int>(paths.size()), files);
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
    if (wait)
    {
        EXPECT_TRUE(WaitForAnalyses());
    }
}

bool WindowFixture::WaitForAnalyses(int milliseconds)
{
    Pump(milliseconds, [&] { return !frame->IsAnalysing(); });
    // Asks the frame again, since Pump may have stopped at the deadline.
    return !frame->IsAnalysing();
}

wxListCtrl* WindowFixture::FileList() const
{
    return dynamic_cast<wxListCtrl*>(frame->FindWindow(ID_FILE_LIST));
}

wxString WindowFixture::Cell(long row, long column) const
{
    wxListCtrl* list = FileList();
    return list != nullptr && row < list->GetItemCount() ? list->GetItemText(row, column) : wxString(wxS("<no row>"));
}

void WindowFixture::FocusList()
{
    frame->Raise();
    Pump(1000, [&] { return frame->IsActive(); });
    FileList()->SetFocus();
    const auto inList = [&] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus != nullptr && (focus == FileList() || focus->GetParent() == FileList());
    };
    Pump(1000, inList);
    EXPECT_TRUE(inList());
}

wxTextCtrl* WindowFixture::Field(const wxString& label, int occurrence) const
{
    // Labels keep their creation order among the panel's children (the tab
    // order moves the fields only); a field shares its label's row.
    wxPanel* panel = PanelOf(frame);
    if (panel == nullptr)
        return nullptr;
    for (wxWindow* child : panel->GetChildren())
    {
        wxStaticText* text = dynamic_cast<wxStaticText*>(child);
        // The tests short-circuit, so occurrence counts down only on labels that match. With
        // occurrence 1, the first match compares 1 and leaves 0, and the second match is taken.
        if (text == nullptr || text->GetLabel() != label || occurrence-- != 0)
            continue;
        wxSizer* row = text->GetContainingSizer();
        // A row holds exactly the label and its field, the field being item 1.
        if (row == nullptr || row->GetItemCount() != 2)
            return nullptr;
        return dynamic_cast<wxTextCtrl*>(row->GetItem(1)->GetWindow());
    }
    return nullptr;
}

wxString WindowFixture::Text(const wxString& label, int occurrence) const
{
    wxTextCtrl* field = Field(label, occurrence);
    EXPECT_NE(nullptr, field) << "no field " << label.utf8_string();
    return field != nullptr ? field->GetValue() : wxString(wxS("<no field>"));
}

wxString WindowFixture::FullText(const wxString& label, int occurrence) const
{
    InfoField* field = dynamic_cast<InfoField*>(Field(label, occurrence));
    EXPECT_NE(nullptr, field) << "no field " << label.utf8_string();
    return field != nullptr ? field->GetFullText() : wxString(wxS("<no field>"));
}

wxToolBar* WindowFixture::Tools() const
{
    wxPanel* panel = PanelOf(frame);
    for (wxWindow* child : panel->GetChildren())
        if (wxToolBar* tools = dynamic_cast<wxToolBar*>(child))
            return tools;
    return nullptr;
}

wxComboBox* WindowFixture::Tracks() const
{
    return dynamic_cast<wxComboBox*>(frame->FindWindow(ID_AUDIO_TRACK));
}

// A failed ASSERT returns from this helper alone, so callers check HasFatalFailure before going
// on.
void WindowFixture::PickTheSecondTrackWithTheMouse(int activeWaitMs)
{
    Drop({TestFiles::Data("avi/huffyuv-2audio.avi")});
    frame->Raise();
    Pump(activeWaitMs, [&] { return frame->IsActive(); });
    wxUIActionSimulator input;
    const wxRect list = Tracks()->GetScreenRect();
    // Aims at the middle of the control: at (100, 40) with size 200 by 30, the click lands on
    // (200, 55).
    input.MouseMove(list.GetPosition() + list.GetSize() / 2);
    input.MouseClick();
    // Gives the list time to open before the keys are sent to it.
    Pump(500);
    input.Char(WXK_DOWN);
    input.Char(WXK_RETURN);
    Pump(2000, [&] { return Text(wxS("Codec audio :")) == wxS("PCM (0x0001)"); });
    ASSERT_EQ(wxS("PCM (0x0001)"), Text(wxS("Codec audio :")));
}

bool WindowFixture::Enabled(int toolId) const
{
    return Tools()->GetToolEnabled(toolId);
}

wxDialog* WindowFixture::AboutWindow()
{
    for (wxWindow* window : wxTopLevelWindows)
    {
        wxDialog* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog != nullptr && !dialog->IsBeingDeleted() && dialog->GetTitle() == wxS("A Propos de Vimetra"))
            return dialog;
    }
    return nullptr;
}

// The wait stays inside the wxTEST_DIALOG block because the key is handled only once events run,
// and the answer must still be in force then.
bool WindowFixture::CtrlOShowsTheOpenDialog(wxUIActionSimulator& input)
{
    bool openShown = false;
    wxTEST_DIALOG(
        {
            input.Char('o', wxMOD_CONTROL);
            Pump(3000, [&] { return openShown; });
        },
        Answer<wxFileDialog>([&](wxFileDialog*) {
            openShown = true;
            return wxID_CANCEL;
        }));
    return openShown;
}

// The box is not modal, so its OK button event is sent directly. AboutWindow skips dialogs already
// being deleted, so the box counts as gone even before its deletion is complete.
bool WindowFixture::CloseAboutWindow()
{
    Pump(3000, [] { return AboutWindow() != nullptr; });
    wxDialog* about = AboutWindow();
    if (about == nullptr)
        return false;
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(about);
    about->GetEventHandler()->ProcessEvent(ok);
    Pump(50);
    wxTheApp->ProcessIdle();
    return AboutWindow() == nullptr;
}
