#ifndef VIMETRA_TESTS_GUI_WINDOWFIXTURE_H
#define VIMETRA_TESTS_GUI_WINDOWFIXTURE_H

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

class MyFrame;
class wxComboBox;
class wxDialog;
class wxFileDialog;
class wxTextCtrl;
class wxToolBar;

// The frame under test, built as the program builds it and shown, with the
// log captured and every toolkit assertion turned into a test failure.
// Helpers for the tests that drive a real MyFrame under a display.
class WindowFixture : public ::testing::Test
{
public:
    // Messages that the toolkit logs while a test runs.
    class CapturedLog : public wxLog
    {
    public:
        std::vector<std::string> messages;

    protected:
        void DoLogTextAtLevel(wxLogLevel, const wxString& text) override;
    };

    // A dialog that no wxTEST_DIALOG expected fails the test and is
    // dismissed with Cancel, so that an unexpected box never hangs the suite.
    class UnexpectedDialogs : public wxModalDialogHook
    {
    protected:
        int Enter(wxDialog* dialog) override;
        void Exit(wxDialog*) override {}
    };

    // Answers one modal dialog of type T: the callback looks at the dialog,
    // may set it up, and returns the button that closes it.
    template <class T>
    class Answer : public wxExpectModalBase<T, Answer<T>>
    {
    public:
        explicit Answer(std::function<int(T*)> reply) : m_reply(std::move(reply)) {}

    protected:
        int OnInvoked(T* dialog) const override { return m_reply(dialog); }

    private:
        std::function<int(T*)> m_reply;
    };

    static std::string Bytes(const wxString& text);
    static wxString Path(const std::string& bytes);

protected:
    void SetUp() override;
    void TearDown() override;

    // Points a file dialog at path as if the user had picked it. GTK's
    // chooser takes the name in asynchronously.
    static void Choose(wxFileDialog* dialog, const std::string& path);

    // Runs the event loop for a while, or until done() holds.
    static void Pump(int milliseconds, const std::function<bool()>& done = nullptr);
    // The same from inside a scan's own event-loop turn, where Pump's Yield
    // may not be called again: a nested event loop, as a modal dialog runs.
    static void RunNestedLoop(int milliseconds, const std::function<bool()>& done);

    // The command that a tool click or a shortcut sends.
    void Command(int id);
    // A drop of these paths on the window; with wait, returns once every
    // analysis has come back.
    void Drop(const std::vector<std::string>& paths, bool wait = true);
    // Runs the event loop until every analysis has come back; whether they did.
    bool WaitForAnalyses(int milliseconds = 30000);
    // The list of files, and the text of one of its cells.
    wxListCtrl* FileList() const;
    wxString Cell(long row, long column) const;
    // Puts the focus on the list (on its rows' window) and waits for it.
    void FocusList();

    // The read-only field next to a label: occurrence 0 is the first label
    // of that text in creation order ("Durée :" of "Video"), 1 the next.
    wxTextCtrl* Field(const wxString& label, int occurrence = 0) const;
    wxString Text(const wxString& label, int occurrence = 0) const;
    // A field's whole text, which it may show shortened in the middle.
    wxString FullText(const wxString& label, int occurrence = 0) const;
    wxToolBar* Tools() const;
    wxComboBox* Tracks() const;
    bool Enabled(int toolId) const;
    // The about box, when it is open (it is not modal), or null.
    static wxDialog* AboutWindow();
    // Waits for the about box, then closes it with its OK button; whether it came.
    bool CloseAboutWindow();
    // Shows the huffyuv AVI of two audio tracks and picks its second track
    // with the mouse and the keys, as a user does (the frame active first,
    // since clicks go to the active window); stops the test if the second
    // track does not come on show.
    void PickTheSecondTrackWithTheMouse(int activeWaitMs);
    // Presses Ctrl+O for real and cancels the open dialog; whether it came.
    bool CtrlOShowsTheOpenDialog(wxUIActionSimulator& input);

    MyFrame* frame = nullptr;
    CapturedLog log;
    wxLog* previousLog = nullptr;
    UnexpectedDialogs unexpected;
};

// Readable wxString values in failure messages.
inline void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_string() << '"';
}

#endif
