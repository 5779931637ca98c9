/*
 * startvm.h: how a test program creates the Java VM, on top of startup.h.
 *
 * cvtest_CreateVM creates the VM as a host does: LoadRuntimeLibraries,
 * then InitializeJavaVM in `ee` with a start-up record of the class path
 * (the caller's text; a null one keeps CLASSPATH's), a 16 MB heap, no
 * debug port and the debugging setting, which `adjust` may change further
 * (hooks); it answers creation's result.  A program whose tests write
 * files gives drive C: a fresh temporary root of its archives
 * (cvtest_RootWithArchives) and removes it when its tests are done.
 */
#ifndef CVTEST_STARTVM_H
#define CVTEST_STARTVM_H

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <beanvm16/jvinit.h>
#include <beanvm16/jvsys.h>
#include <cvtest/startup.h>

inline int16 cvtest_CreateVM(ExecEnv *ee, char *classPath, bool debugging = false,
                             void (*adjust)(JavaVMInitArgs *) = nullptr)
{
    JavaVMInitArgs args{};
    sysGetDefaultJavaVMInitArgs(&args);
    args.classpath = classPath;
    args.minHeapSize = 16 << 20;
    args.debugging = debugging ? 1 : 0;
    args.debugPort = -1;
    if (adjust != nullptr)
        adjust(&args);
    LoadRuntimeLibraries();
    return InitializeJavaVM(ee, &args);
}

/* A fresh temporary folder named from `prefix` holding lib.zip and fix.zip
 * copied from `fixtures`, made the root of drive C:; ends the program when
 * it cannot be made. */
inline std::string cvtest_RootWithArchives(const std::string &fixtures, const char *prefix)
{
    namespace fs = std::filesystem;
    std::string root = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    bool made = mkdtemp(root.data()) != nullptr;
    std::error_code error;
    for (const char *archive : {"lib.zip", "fix.zip"}) {
        if (made)
            made = fs::copy_file(fs::path(fixtures) / archive, fs::path(root) / archive, error);
    }
    if (!made || !w16dos_SetRoot(root.c_str())) {
        std::fprintf(stderr, "%s: no root folder with the archives of %s\n", cvtest_program,
                     fixtures.c_str());
        std::exit(2);
    }
    return root;
}

#endif
