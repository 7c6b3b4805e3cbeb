/*
 * Puts a script named xdg-open first on PATH. The script appends its first argument to a file
 * named opened, then either exits 0 or prints a refusal and exits 3. The destructor restores the
 * saved PATH, and addresses reads the file back one line per call.
 */
#include "RecordingOpener.h"

#include "EngineHarness.h"
#include "ShellScript.h"

using namespace Qt::StringLiterals;

RecordingOpener::RecordingOpener(Answer answer)
    : m_path(qgetenv("PATH"))
{
    const QString refusal = u"echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n"_s;
    writeShellScript(m_programs.filePath(u"xdg-open"_s),
                     u"echo \"$1\" >> '"_s + m_programs.filePath(u"opened"_s) + u"'\n"_s
                         + (answer == Answer::refuses ? refusal : u"exit 0\n"_s));
    qputenv("PATH", m_programs.path().toUtf8() + ':' + m_path);
}

RecordingOpener::~RecordingOpener()
{
    qputenv("PATH", m_path);
}

QStringList RecordingOpener::addresses() const
{
    const QString recorded = QString::fromUtf8(EngineHarness::fileContents(m_programs.filePath(u"opened"_s)));
    return recorded.split(u'\n', Qt::SkipEmptyParts);
}
