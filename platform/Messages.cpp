#include <array>
#include <cstddef>

#include "platform/DialogInternal.h"
#include "platform/Keys.h"
#include "platform/WindowInternal.h"

namespace platform {
namespace {

// Posted messages, and the second message of an event that makes two. Fixed storage: the loop
// polls on every frame and should not allocate.
constexpr std::size_t kQueueCapacity = 256;
std::array<Message, kQueueCapacity> queue;
std::size_t queueHead = 0;
std::size_t queueSize = 0;

bool quitPending = false;
int quitCode = 0;

struct KeyPair {
    int virtualKey;
    SDL_Keycode keycode;
};

// Keys whose SDL codes are not letters or digits. The first entry of a virtual key is the one
// test events use.
constexpr KeyPair kKeyTable[] = {
    {keys::Backspace, SDLK_BACKSPACE},
    {keys::Tab, SDLK_TAB},
    {keys::Return, SDLK_RETURN},
    {keys::Return, SDLK_KP_ENTER},
    {keys::Shift, SDLK_LSHIFT},
    {keys::Shift, SDLK_RSHIFT},
    {keys::Control, SDLK_LCTRL},
    {keys::Control, SDLK_RCTRL},
    {keys::Alt, SDLK_LALT},
    {keys::Alt, SDLK_RALT},
    {keys::Pause, SDLK_PAUSE},
    {keys::CapsLock, SDLK_CAPSLOCK},
    {keys::Escape, SDLK_ESCAPE},
    {keys::Space, SDLK_SPACE},
    {keys::PageUp, SDLK_PAGEUP},
    {keys::PageDown, SDLK_PAGEDOWN},
    {keys::End, SDLK_END},
    {keys::Home, SDLK_HOME},
    {keys::Left, SDLK_LEFT},
    {keys::Up, SDLK_UP},
    {keys::Right, SDLK_RIGHT},
    {keys::Down, SDLK_DOWN},
    {keys::Insert, SDLK_INSERT},
    {keys::Delete, SDLK_DELETE},
    {keys::Numpad0, SDLK_KP_0},
    {keys::Numpad0 + 1, SDLK_KP_1},
    {keys::Numpad0 + 2, SDLK_KP_2},
    {keys::Numpad0 + 3, SDLK_KP_3},
    {keys::Numpad0 + 4, SDLK_KP_4},
    {keys::Numpad0 + 5, SDLK_KP_5},
    {keys::Numpad0 + 6, SDLK_KP_6},
    {keys::Numpad0 + 7, SDLK_KP_7},
    {keys::Numpad0 + 8, SDLK_KP_8},
    {keys::Numpad0 + 9, SDLK_KP_9},
    {keys::Multiply, SDLK_KP_MULTIPLY},
    {keys::Add, SDLK_KP_PLUS},
    {keys::Subtract, SDLK_KP_MINUS},
    {keys::Decimal, SDLK_KP_PERIOD},
    {keys::Divide, SDLK_KP_DIVIDE},
    {keys::F1, SDLK_F1},
    {keys::F1 + 1, SDLK_F2},
    {keys::F1 + 2, SDLK_F3},
    {keys::F1 + 3, SDLK_F4},
    {keys::F1 + 4, SDLK_F5},
    {keys::F1 + 5, SDLK_F6},
    {keys::F1 + 6, SDLK_F7},
    {keys::F1 + 7, SDLK_F8},
    {keys::F1 + 8, SDLK_F9},
    {keys::F10, SDLK_F10},
    {keys::F1 + 10, SDLK_F11},
    {keys::F12, SDLK_F12},
    // The punctuation keys of a US keyboard, under the codes Windows gives them.
    {0xBA, SDLK_SEMICOLON},
    {0xBB, SDLK_EQUALS},
    {0xBC, SDLK_COMMA},
    {0xBD, SDLK_MINUS},
    {0xBE, SDLK_PERIOD},
    {0xBF, SDLK_SLASH},
    {0xC0, SDLK_BACKQUOTE},
    {0xDB, SDLK_LEFTBRACKET},
    {0xDC, SDLK_BACKSLASH},
    {0xDD, SDLK_RIGHTBRACKET},
    {0xDE, SDLK_QUOTE},
};

// 0 when the key has no virtual-key code.
int VirtualKeyOf(const SDL_Keysym& keysym) {
    const SDL_Keycode sym = keysym.sym;
    if (sym >= SDLK_a && sym <= SDLK_z) return keys::A + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return keys::Digit0 + (sym - SDLK_0);
    for (const KeyPair& pair : kKeyTable) {
        if (pair.keycode == sym) return pair.virtualKey;
    }
    // Layouts without Latin letters still have the keys where the letters are.
    const SDL_Scancode scancode = keysym.scancode;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return keys::A + (scancode - SDL_SCANCODE_A);
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return keys::Digit0 + 1 + (scancode - SDL_SCANCODE_1);
    }
    if (scancode == SDL_SCANCODE_0) return keys::Digit0;
    return 0;
}

SDL_Keycode KeycodeOf(int virtualKey) {
    if (virtualKey >= keys::A && virtualKey <= keys::Z) return SDLK_a + (virtualKey - keys::A);
    if (virtualKey >= keys::Digit0 && virtualKey <= keys::Digit0 + 9) {
        return SDLK_0 + (virtualKey - keys::Digit0);
    }
    for (const KeyPair& pair : kKeyTable) {
        if (pair.virtualKey == virtualKey) return pair.keycode;
    }
    return SDLK_UNKNOWN;
}

void Enqueue(const Message& message) {
    queue[(queueHead + queueSize) % kQueueCapacity] = message;
    ++queueSize;
}

Message MakeMessage(MessageKind kind, WindowRecord* window) {
    Message message{};
    message.kind = kind;
    message.window = window;
    return message;
}

// Turns one SDL event into at most one queued message (activation is sent at once, as the
// system does). False when the event means nothing to our windows.
bool Translate(const SDL_Event& event, Message& out) {
    switch (event.type) {
        case SDL_WINDOWEVENT: {
            WindowRecord* window = FindWindowById(event.window.windowID);
            if (window == nullptr) return false;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    SetActivation(window, true, false);
                    return false;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    SetActivation(window, false, window->minimised);
                    return false;
                case SDL_WINDOWEVENT_MINIMIZED:
                    SetActivation(window, false, true);
                    out = MakeMessage(MessageKind::Size, window);
                    return true;
                case SDL_WINDOWEVENT_RESTORED:
                    if (window->minimised) SetActivation(window, true, false);
                    out = MakeMessage(MessageKind::Size, window);
                    SDL_GetWindowSize(window->sdlWindow, &out.width, &out.height);
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (window->minimised) return false;
                    out = MakeMessage(MessageKind::Size, window);
                    out.width = event.window.data1;
                    out.height = event.window.data2;
                    return true;
                case SDL_WINDOWEVENT_CLOSE:
                    out = MakeMessage(MessageKind::Close, window);
                    return true;
                case SDL_WINDOWEVENT_EXPOSED:
                    out = MakeMessage(MessageKind::Paint, window);
                    return true;
                default:
                    return false;
            }
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            WindowRecord* window = FindWindowById(event.key.windowID);
            if (window == nullptr) return false;
            const int key = VirtualKeyOf(event.key.keysym);
            if (key == 0) return false;
            const bool down = event.type == SDL_KEYDOWN;
            // Alt and F10 belong to the window's menu, never to the program's key table.
            const bool system =
                key == keys::Alt || key == keys::F10 || (event.key.keysym.mod & KMOD_ALT) != 0;
            MessageKind kind = down ? MessageKind::KeyDown : MessageKind::KeyUp;
            if (system) kind = down ? MessageKind::SystemKeyDown : MessageKind::SystemKeyUp;
            out = MakeMessage(kind, window);
            out.key = key;
            return true;
        }
        case SDL_MOUSEBUTTONDOWN: {
            if (event.button.button != SDL_BUTTON_RIGHT) return false;
            WindowRecord* window = FindWindowById(event.button.windowID);
            if (window == nullptr) return false;
            out = MakeMessage(MessageKind::RightButtonDown, window);
            out.x = event.button.x;
            out.y = event.button.y;
            return true;
        }
        case SDL_MOUSEMOTION:
            NoteMouseMotion(event.motion.xrel, event.motion.yrel);
            return false;
        default:
            // SDL_QUIT among them: closing comes per window, and signals are left to the system.
            return false;
    }
}

}  // namespace

void ForgetQueuedMessages(const WindowRecord* window) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < queueSize; ++i) {
        const Message& message = queue[(queueHead + i) % kQueueCapacity];
        if (message.window != window) queue[(queueHead + kept++) % kQueueCapacity] = message;
    }
    queueSize = kept;
}

bool PeekMessage(Message& message) {
    if (queueSize > 0) {
        message = queue[queueHead];
        queueHead = (queueHead + 1) % kQueueCapacity;
        --queueSize;
        return true;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            NoteDialogEvent(event);
            if (Translate(event, message)) return true;
            // Activation sent while translating may have posted something (a quit, say).
            if (queueSize > 0) return PeekMessage(message);
        }
    }
    if (quitPending) {
        quitPending = false;
        message = MakeMessage(MessageKind::Quit, nullptr);
        message.exitCode = quitCode;
        return true;
    }
    return false;
}

std::intptr_t DispatchMessage(const Message& message) {
    if (message.kind == MessageKind::Quit) return 0;
    return SendMessage(message.window, message);
}

bool PostMessage(const Message& message) {
    if (queueSize == kQueueCapacity) return false;
    Enqueue(message);
    return true;
}

void PostQuit(int exitCode) {
    quitPending = true;
    quitCode = exitCode;
}

std::intptr_t DefaultProcedure(WindowHandle window, const Message& message) {
    if (message.kind == MessageKind::Paint) PaintWindow(window);
    return 0;
}

bool PushTestEvent(WindowHandle window, TestEvent testEvent, int a, int b) {
    if (!IsLiveWindow(window)) return false;
    SDL_Event event{};
    event.common.timestamp = SDL_GetTicks();
    auto windowEvent = [&](SDL_WindowEventID id) {
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = window->sdlId;
        event.window.event = static_cast<Uint8>(id);
        event.window.data1 = a;
        event.window.data2 = b;
    };
    switch (testEvent) {
        case TestEvent::KeyDown:
        case TestEvent::KeyUp: {
            const SDL_Keycode keycode = KeycodeOf(a);
            if (keycode == SDLK_UNKNOWN) return false;
            const bool down = testEvent == TestEvent::KeyDown;
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.windowID = window->sdlId;
            event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.key.repeat = b != 0 ? 1 : 0;
            event.key.keysym.sym = keycode;
            event.key.keysym.scancode = SDL_GetScancodeFromKey(keycode);
            break;
        }
        case TestEvent::Shown:
            windowEvent(SDL_WINDOWEVENT_SHOWN);
            break;
        case TestEvent::FocusGained:
            windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
            break;
        case TestEvent::FocusLost:
            windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            break;
        case TestEvent::Minimised:
            windowEvent(SDL_WINDOWEVENT_MINIMIZED);
            break;
        case TestEvent::Restored:
            windowEvent(SDL_WINDOWEVENT_RESTORED);
            break;
        case TestEvent::Resized:
            windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
            break;
        case TestEvent::Close:
            windowEvent(SDL_WINDOWEVENT_CLOSE);
            break;
        case TestEvent::Exposed:
            windowEvent(SDL_WINDOWEVENT_EXPOSED);
            break;
        case TestEvent::RightButtonDown:
            event.type = SDL_MOUSEBUTTONDOWN;
            event.button.windowID = window->sdlId;
            event.button.button = SDL_BUTTON_RIGHT;
            event.button.state = SDL_PRESSED;
            event.button.clicks = 1;
            event.button.x = a;
            event.button.y = b;
            break;
        case TestEvent::LeftButtonDown:
        case TestEvent::LeftButtonUp: {
            const bool down = testEvent == TestEvent::LeftButtonDown;
            event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.windowID = window->sdlId;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = a;
            event.button.y = b;
            break;
        }
        case TestEvent::MouseMotion:
            event.type = SDL_MOUSEMOTION;
            event.motion.windowID = window->sdlId;
            event.motion.xrel = a;
            event.motion.yrel = b;
            break;
    }
    return SDL_PushEvent(&event) == 1;
}

}  // namespace platform
