// Runs the real installer on a program folder, for the tests of an install that is killed:
//   updater_install_helper <program folder> <package> [<n>]
// Prints each checkpoint of the install on a line of its own as it is reached and, given n, kills
// itself (SIGKILL) at the n-th one. Ends with 0 when the package was installed, 1 when it was not
// (the reason on standard error).
#include "packageinstaller.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: updater_install_helper <program folder> <package> [<n>]\n", stderr);
        return 2;
    }
    const long killAt = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 0;
    long reached = 0;
    PackageInstaller installer(QString::fromLocal8Bit(argv[1]));
    installer.SetCheckpoint([&](const QString& point) {
        std::printf("%s\n", point.toUtf8().constData());
        std::fflush(stdout);
        if (++reached == killAt)
            std::raise(SIGKILL);
    });
    if (installer.Install(QString::fromLocal8Bit(argv[2])))
        return 0;
    std::fprintf(stderr, "%s\n", installer.ErrorText().toUtf8().constData());
    return 1;
}
