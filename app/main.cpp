// Program entry: the thread pool, the application state, the window and the frame loop.
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

#include "app/c_LayoutManager.h"
#include "app/user_AppDataIO.h"
#include "engine/c_PipelineManager.h"
#include "engine/c_Window.h"
#include "foundation/ch_ThreadPool.h"

int main(int argc, char** argv)
{
    ch_ThreadPool pool(ch_ThreadPool::DefaultWorkerCount());
    SetTPOOL(&pool);
    AppCore::AppDataIO appData(argc > 0 ? argv[0] : "");
    if (argc > 1 && (std::strcmp(argv[1], "-dx11") == 0 || std::strcmp(argv[1], "-DX11") == 0))
        appData.useDX11 = 1;

    try
    {
        AppCore::Window window;
        AppCore::PipelineManager pipelineManager("Tallix Datapack Viewer", appData.engine);
        AppCore::LayoutManager layout(&pipelineManager);
        pipelineManager.SetLayoutManager(&layout);
        window.Create("Tallix", 0, 0);
        pipelineManager.InitPipelines(window.GetParameters());
        window.RenderingLoop(pipelineManager);
        pipelineManager.SetLayoutManager(nullptr);
    }
    catch (const std::runtime_error& e)
    {
        // A failed start or frame is a failed run, whatever the console says.
        printf("Runtime Error: %s, line %d\n", e.what(), 33);
        fflush(stdout);
        pool.JoinThreads();
        return 1;
    }
    catch (const std::bad_alloc&)
    {
        // Said in words: a start or a frame that could not get its memory.
        printf("Exception: not enough memory, line %d\n", 35);
        fflush(stdout);
        return -1;
    }
    catch (const std::exception& e)
    {
        printf("Exception: %s, line %d\n", e.what(), 35);
        fflush(stdout);
        return -1;
    }
    pool.JoinThreads();
    return 0;
}
