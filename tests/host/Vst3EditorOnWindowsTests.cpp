// The bundle's editor in a window of its own, as a Windows host shows it (the SDK's IPlugView on
// an HWND), read back from the window and compared with what the Linux build draws for the same
// setting (vorla-snapshot's PNGs). The panel is images: pixel for pixel the same. The display's
// few words are drawn with the system's fonts, so only the display may differ.

#include "Vst3TestHost.h"
#include "editor/PanelLayout.h"

#include <pluginterfaces/gui/iplugview.h>
#include <png.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace VorlaHostTest;

namespace
{
/** Pixels as RGB bytes, row by row. */
struct Image
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    const std::uint8_t* at (int x, int y) const { return &rgb[3 * (static_cast<size_t> (y) * width + x)]; }
};

Image readPng (const std::string& path)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    Image image;

    if (png_image_begin_read_from_file (&png, nativePath (path).c_str()) == 0)
        return image;

    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int> (png.width);
    image.height = static_cast<int> (png.height);
    image.rgb.resize (PNG_IMAGE_SIZE (png));

    if (png_image_finish_read (&png, nullptr, image.rgb.data(), 0, nullptr) == 0)
        return {};

    return image;
}

void writePng (const std::string& path, const Image& image)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32> (image.width);
    png.height = static_cast<png_uint_32> (image.height);
    png.format = PNG_FORMAT_RGB;
    png_image_write_to_file (&png, nativePath (path).c_str(), 0, image.rgb.data(), 0, nullptr);
}

/** A plain top-level window, as a host's plug-in window; the editor's view is placed in it. */
class HostWindow final : public IPlugFrame
{
public:
    HostWindow (int width, int height)
    {
        WNDCLASSA windowClass {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA (nullptr);
        windowClass.lpszClassName = "VorlaTestHost";
        RegisterClassA (&windowClass);

        hwnd = CreateWindowExA (0, "VorlaTestHost", "Vorla", WS_POPUP | WS_CLIPCHILDREN, 40, 40, width, height, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
        ShowWindow (hwnd, SW_SHOWNORMAL);
    }

    ~HostWindow() { DestroyWindow (hwnd); }

    VORLA_STACK_UNKNOWN (IPlugFrame)

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override
    {
        SetWindowPos (hwnd, nullptr, 0, 0, size->getWidth(), size->getHeight(), SWP_NOMOVE | SWP_NOZORDER);
        return view->onSize (size);
    }

    /** Runs the window's messages, as a host's message loop does, for `milliseconds`. */
    static void runMessagesFor (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

        while (std::chrono::steady_clock::now() < end)
        {
            MSG message;

            while (PeekMessageA (&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage (&message);
                DispatchMessageA (&message);
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    /** What the window shows, read back from its surface. */
    Image capture (int width, int height) const
    {
        HDC windowDc = GetDC (hwnd);
        HDC memoryDc = CreateCompatibleDC (windowDc);
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof (info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection (memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const auto previous = SelectObject (memoryDc, bitmap);
        BitBlt (memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
        GdiFlush();

        Image image;
        image.width = width;
        image.height = height;
        image.rgb.resize (3 * static_cast<size_t> (width) * static_cast<size_t> (height));
        const auto* bgrx = static_cast<const std::uint8_t*> (bits);

        for (size_t i = 0; i < static_cast<size_t> (width) * static_cast<size_t> (height); ++i)
            for (size_t c = 0; c < 3; ++c)
                image.rgb[3 * i + c] = bgrx[4 * i + 2 - c];

        SelectObject (memoryDc, previous);
        DeleteObject (bitmap);
        DeleteDC (memoryDc);
        ReleaseDC (hwnd, windowDc);
        return image;
    }

    HWND hwnd = nullptr;
};

/** The defaults, at the editor size `guiSize` (the saved state keeps it as "1.0" or "1.5"). */
std::vector<char> defaultsAtSize (const char* guiSize)
{
    auto state = Instance().state();
    const std::string attribute = "guisize=\"1.0\"";
    const auto at = std::search (state.begin(), state.end(), attribute.begin(), attribute.end());
    EXPECT_NE (at, state.end());

    if (at != state.end())
        std::copy (guiSize, guiSize + 3, at + 9);

    return state;
}
} // namespace

TEST (Vst3EditorOnWindows, DrawsThePanelPixelForPixelAsOnLinuxAtBothSizes)
{
    struct Row
    {
        const char* size;
        float scale;
        const char* name;
    };

    for (const auto& row : { Row { "1.0", 1.0f, "normal" }, Row { "1.5", 1.5f, "large" } })
    {
        SCOPED_TRACE (row.name);
        const auto onLinux = readPng (std::string (VORLA_LINUX_SNAPSHOTS_DIR) + "/editor-defaults-" + row.name + ".png");
        ASSERT_GT (onLinux.width, 0) << "no Linux snapshot in " << VORLA_LINUX_SNAPSHOTS_DIR;

        Instance instance;
        ASSERT_EQ (instance.restore (defaultsAtSize (row.size)), kResultOk);
        IPlugView* view = instance.controller->createView (Vst::ViewType::kEditor);
        ASSERT_NE (view, nullptr);
        ASSERT_EQ (view->isPlatformTypeSupported (kPlatformTypeHWND), kResultTrue);

        ViewRect size;
        ASSERT_EQ (view->getSize (&size), kResultOk);
        EXPECT_EQ (size.getWidth(), onLinux.width);
        EXPECT_EQ (size.getHeight(), onLinux.height);

        HostWindow window (size.getWidth(), size.getHeight());
        view->setFrame (&window);
        ASSERT_EQ (view->attached (window.hwnd, kPlatformTypeHWND), kResultOk);
        // The editor has drawn once two reads a quarter of a second apart show the same pixels
        // (nothing on it moves without audio); a busy machine may take a while to get there.
        Image windows;

        for (int wait = 0; wait < 40; ++wait)
        {
            HostWindow::runMessagesFor (250);
            auto now = window.capture (size.getWidth(), size.getHeight());
            const bool drawn = std::any_of (now.rgb.begin(), now.rgb.end(), [] (auto c) { return c != 0; });
            const bool settled = drawn && now.rgb == windows.rgb;
            windows = std::move (now);

            if (settled)
                break;
        }

        view->removed();
        view->setFrame (nullptr);
        view->release();

        writePng (std::string (VORLA_WINDOWS_SNAPSHOTS_DIR) + "/editor-defaults-" + row.name + ".png", windows);

        if (windows.width != onLinux.width || windows.height != onLinux.height)
            continue;

        // The display, a pixel wider on each side for the scaled edges.
        const auto inDisplay = [&] (int x, int y)
        {
            const auto s = row.scale;
            return x >= PanelLayout::displayX * s - 1 && x <= (PanelLayout::displayX + PanelLayout::displayWidth) * s + 1
                   && y >= PanelLayout::displayY * s - 1
                   && y <= (PanelLayout::displayY + PanelLayout::displayHeight) * s + 1;
        };

        int panelDiffering = 0, displayDiffering = 0, displayPixels = 0, largest = 0;

        for (int y = 0; y < onLinux.height; ++y)
        {
            for (int x = 0; x < onLinux.width; ++x)
            {
                int difference = 0;

                for (int c = 0; c < 3; ++c)
                    difference = std::max (difference, std::abs (onLinux.at (x, y)[c] - windows.at (x, y)[c]));

                if (inDisplay (x, y))
                {
                    ++displayPixels;
                    displayDiffering += difference > 0 ? 1 : 0;
                    largest = std::max (largest, difference);
                }
                else if (difference > 0 && panelDiffering++ == 0)
                {
                    ADD_FAILURE() << "the panel differs first at (" << x << ", " << y << ")";
                }
            }
        }

        // The display's text, in another font; its grid, curve and lettering are the same drawing.
        EXPECT_EQ (panelDiffering, 0);
        EXPECT_LT (displayDiffering, displayPixels / 10);
        std::printf ("%s: the display differs from Linux's in %d of its %d pixels (%.1f %%), by up to %d of 255\n",
                     row.name, displayDiffering, displayPixels, 100.0 * displayDiffering / displayPixels, largest);
    }
}
