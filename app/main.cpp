#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/CommandLine.h"
#include "app/FileNameEncoding.h"

namespace
{
// The window lives in a module beside the program (build tree) or in the
// installed library folder, so that the command line, which never needs it,
// does not pay for loading GTK and the toolkit's GUI libraries.
void* OpenWindowModule()
{
    const std::string name = "vimetra-window.so";
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return nullptr;
    std::string dir(self, static_cast<size_t>(length));
    dir.erase(dir.rfind('/') + 1);
    if (void* module = dlopen((dir + name).c_str(), RTLD_NOW | RTLD_LOCAL))
        return module;
    return dlopen((dir + VIMETRA_MODULE_RELATIVE_DIR + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL);
}
}

// With arguments the program is a command-line tool that needs no display
// and never starts GTK. Without arguments it opens the window; with
// "--window" first it opens the window showing the file that follows, if
// any (the desktop entry's "vimetra --window %f").
int main(int argc, char** argv)
{
    FileNameEncoding::Install();
    if (argc >= 2 && std::strcmp(argv[1], "--window") != 0)
        RunCommandLine(argc, argv);

    void* module = OpenWindowModule();
    using RunWindow = int (*)(int, char**);
    RunWindow run = module != nullptr ? reinterpret_cast<RunWindow>(dlsym(module, "VimetraRunWindow")) : nullptr;
    if (run == nullptr)
    {
        std::fprintf(stderr, "vimetra: cannot load the window module: %s\n", dlerror());
        return 1;
    }
    return run(argc, argv);
}
