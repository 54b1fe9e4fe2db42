#pragma once

#include <QString>

class QCoreApplication;

// The message window of updverify lives in a plug-in of its own ("UpdVerifyBox" beside the
// program), so that the program links no widgets and still shows its error box where there
// is a display. These are the plug-in's entry points, looked up by name.
namespace vireo::updverify {

using namespace Qt::StringLiterals;

// Makes the program's application object with windows (a QApplication).
using CreateApplication = QCoreApplication *(*)(int &argc, char **argv);
inline constexpr char kCreateApplication[] = "updverify_create_application";

// The always-on-top error box, with the text's line breaks as the platform writes them.
using ShowErrorBox = void (*)(const QString &title, const QString &text);
inline constexpr char kShowErrorBox[] = "updverify_show_error_box";

// Line breaks of the texts (written as "\r\n" or "\r") as the window writes them.
inline QString forDisplay(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace vireo::updverify
