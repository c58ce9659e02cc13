// The notification-area icon runs a hidden window on a thread of its own: the shell talks
// to the icon through that window's messages, and the program's main loop, which may be
// held for many seconds by a card readback, must never keep the menu from opening.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cwctype>
#include <future>
#include <mutex>
#include <thread>

#include "platform/tray_icon.h"
#include "platform/tray_icon_resources.h"
#include "platform/utf16_win32.h"

namespace kestavo::platform {

namespace {

// collectIcon picks out running icons by this class name, so it is what the menu tool and the
// program must agree on.
constexpr wchar_t kWindowClass[] = L"KestavoTrayIcon";
// The window's title is this followed by the installation folder, so that the menu tool
// finds the icon of one installation among several.
constexpr wchar_t kTitlePrefix[] = L"Kestavo ";
// The menu tool posts kShowMenuMessage and kCloseMenuMessage to another process's window by
// number, through sendToTrayIcon. So the sender and the receiving window must use the same values.
constexpr UINT kIconMessage = WM_APP + 1;   // the shell's news of clicks on the icon
constexpr UINT kShowMessage = WM_APP + 2;   // show() from another thread
constexpr UINT kNotifyMessage = WM_APP + 3; // notify() from another thread
constexpr UINT kShowMenuMessage = WM_APP + 4;
constexpr UINT kCloseMenuMessage = WM_APP + 5;
constexpr UINT_PTR kTickTimer = 1;
// Every Shell_NotifyIconW call builds its data through iconData, which sets this id. That way add,
// modify and delete all address the same icon of window_.
constexpr UINT kIconId = 1;

// Makes folders comparable. It drops trailing separators but keeps at least three characters, so
// "C:\" keeps its backslash. It also turns '/' into '\' and lowercases: "D:/Kestavo/" becomes
// "d:\kestavo".
std::wstring folderKey(std::wstring folder) {
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  std::replace(folder.begin(), folder.end(), L'/', L'\\');
  for (wchar_t& c : folder) c = static_cast<wchar_t>(std::towlower(c));
  return folder;
}

// Copies at most N-1 characters and always terminates, so a long text is cut to fit
// NOTIFYICONDATAW's fixed arrays. For the 128-character szTip that is 127 characters.
template <std::size_t N>
void copyCut(wchar_t (&target)[N], const std::wstring& text) {
  const std::size_t count = std::min(text.size(), N - 1);
  std::copy_n(text.data(), count, target);
  target[count] = L'\0';
}

int iconFor(TrayState state) {
  switch (state) {
    case TrayState::kRunning:
      return KESTAVO_ICON_RUNNING;
    case TrayState::kStopped:
      return KESTAVO_ICON_STOPPED;
    case TrayState::kFault:
      return KESTAVO_ICON_FAULT;
  }
  // Reached only by a value outside the enum.
  return KESTAVO_ICON_RUNNING;
}

// With LR_SHARED the system owns the icon handle, which is why no code here destroys the icons it
// loads on each add and show.
HICON loadIcon(TrayState state) {
  HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                             MAKEINTRESOURCEW(iconFor(state)), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  if (icon != nullptr) return icon;
  // A program built without our icons (a test program) still shows the state.
  return LoadIconW(nullptr, state == TrayState::kFault ? IDI_WARNING : IDI_APPLICATION);
}

// Owns the icon's thread and hidden window. show and notify only store their data under mutex_ and
// post a message; the window thread then reads that data and calls the shell. So Shell_NotifyIconW
// is called only on the icon's thread.
class Win32TrayIcon : public TrayIcon {
 public:
  Win32TrayIcon(std::wstring title, Events events) : title_(std::move(title)), events_(std::move(events)) {}

  // WM_CLOSE makes the window thread destroy its own window. WM_DESTROY then removes the icon and
  // posts WM_QUIT, which ends body's loop so that the join returns.
  ~Win32TrayIcon() override {
    if (window_ != nullptr) PostMessageW(window_, WM_CLOSE, 0, 0);
    if (thread_.joinable()) thread_.join();
  }

  // Answers false when the icon's window could not be made.
  bool start() {
    // made lives on this stack frame. body touches it only up to set_value, and start waits on the
    // future before returning, so the reference stays valid.
    std::promise<bool> made;
    std::future<bool> answer = made.get_future();
    thread_ = std::thread([this, &made] { body(made); });
    if (answer.get()) return true;
    // On failure body has already returned, so this join does not wait.
    thread_.join();
    return false;
  }

  void show(TrayState state, const std::string& tooltip) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      state_ = state;
      tooltip_ = win32::toUtf16(tooltip);
    }
    // The window_ that body set becomes visible here through start's future. Each message applies
    // whatever data is stored at the time it is handled, so several quick calls all show the
    // newest state.
    PostMessageW(window_, kShowMessage, 0, 0);
  }

  void notify(const std::string& title, const std::string& text) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      balloonTitle_ = win32::toUtf16(title);
      balloonText_ = win32::toUtf16(text);
    }
    PostMessageW(window_, kNotifyMessage, 0, 0);
  }

 private:
  void body(std::promise<bool>& made) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Win32TrayIcon::windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);  // already registered is fine
    // this goes in as the creation parameter, so windowProcedure attaches the object and sets
    // window_ at WM_NCCREATE, before CreateWindowExW returns. The window is never shown; its title
    // only carries the installation folder for collectIcon.
    window_ = CreateWindowExW(0, kWindowClass, title_.c_str(), WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                              nullptr, GetModuleHandleW(nullptr), this);
    // Every process that registers this string gets the same number, which is how Explorer's
    // broadcast is recognised in handle. The result is 0 on failure.
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    if (window_ == nullptr) {
      made.set_value(false);
      return;
    }
    // A shell that is not up yet (a start at log-on can come before the task bar) takes
    // the icon when it announces itself with "TaskbarCreated".
    addIcon();
    // Drives events_.tick once a second on this thread.
    SetTimer(window_, kTickTimer, 1000, nullptr);
    made.set_value(true);
    MSG message;
    // The loop ends on the WM_QUIT that WM_DESTROY posts (0) or on an error (-1), and the thread
    // ends with it.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  NOTIFYICONDATAW iconData(UINT flags) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kIconId;
    data.uFlags = flags;
    return data;
  }

  // The state and tooltip are read under the lock, so a show on another thread cannot pair one
  // call's icon with another call's text. This also runs again after Explorer restarts.
  bool addIcon() {
    NOTIFYICONDATAW data = iconData(NIF_ICON | NIF_TIP | NIF_MESSAGE);
    data.uCallbackMessage = kIconMessage;
    std::lock_guard<std::mutex> lock(mutex_);
    data.hIcon = loadIcon(state_);
    copyCut(data.szTip, tooltip_);
    return Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
  }

  void applyShow() {
    NOTIFYICONDATAW data = iconData(NIF_ICON | NIF_TIP);
    std::lock_guard<std::mutex> lock(mutex_);
    data.hIcon = loadIcon(state_);
    copyCut(data.szTip, tooltip_);
    Shell_NotifyIconW(NIM_MODIFY, &data);
  }

  void applyNotify() {
    NOTIFYICONDATAW data = iconData(NIF_INFO);
    std::lock_guard<std::mutex> lock(mutex_);
    copyCut(data.szInfoTitle, balloonTitle_);
    copyCut(data.szInfo, balloonText_);
    // Every balloon gets the warning icon, whatever its text.
    data.dwInfoFlags = NIIF_WARNING;
    Shell_NotifyIconW(NIM_MODIFY, &data);
  }

  // kFault counts as running: Start is greyed unless the state is kStopped, and Stop is greyed
  // only then.
  void showMenu() {
    bool running;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running = state_ != TrayState::kStopped;
    }
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(TrayCommand::kOpenPage), L"&Open the operator page");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | (running ? MF_GRAYED : 0u), static_cast<UINT_PTR>(TrayCommand::kStart), L"&Start");
    AppendMenuW(menu, MF_STRING | (running ? 0u : MF_GRAYED), static_cast<UINT_PTR>(TrayCommand::kStop), L"S&top");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(TrayCommand::kQuit), L"&Quit Kestavo");
    SetMenuDefaultItem(menu, static_cast<UINT>(TrayCommand::kOpenPage), FALSE);
    POINT at{};
    GetCursorPos(&at);
    // Without this the menu stays open when the user clicks elsewhere.
    SetForegroundWindow(window_);
    // Without TPM_RETURNCMD the chosen entry arrives as a WM_COMMAND to window_ and goes through
    // command. The menu loop still dispatches posted messages, which is how kCloseMenuMessage can
    // reach EndMenu while the menu is open.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, 0, window_, nullptr);
    // A harmless message after the menu closes, the usual companion of the SetForegroundWindow
    // call for notification-area menus.
    PostMessageW(window_, WM_NULL, 0, 0);
    DestroyMenu(menu);
  }

  // WM_COMMAND carries the id in the low word. Only the four known ids reach events_.command; any
  // other id falls through the switch and is dropped.
  void command(WPARAM id) {
    switch (static_cast<TrayCommand>(LOWORD(id))) {
      case TrayCommand::kOpenPage:
      case TrayCommand::kQuit:
      case TrayCommand::kStart:
      case TrayCommand::kStop:
        if (events_.command) events_.command(static_cast<TrayCommand>(LOWORD(id)));
        break;
    }
  }

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // taskbarCreated_ is not a constant and cannot be a case label. The != 0 test keeps WM_NULL,
    // message 0 and posted by showMenu, from re-adding the icon when registration failed.
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
      // Explorer restarted and forgot every icon.
      addIcon();
      return 0;
    }
    switch (message) {
      case kIconMessage:
        // Without a version set for the icon, lParam carries the mouse message itself.
        if (lParam == WM_RBUTTONUP || lParam == WM_CONTEXTMENU) showMenu();
        if (lParam == WM_LBUTTONDBLCLK) command(static_cast<WPARAM>(TrayCommand::kOpenPage));
        return 0;
      case kShowMessage:
        applyShow();
        return 0;
      case kNotifyMessage:
        applyNotify();
        return 0;
      case kShowMenuMessage:
        showMenu();
        return 0;
      case kCloseMenuMessage:
        // Closes a menu this thread has open, such as one opened by kShowMenuMessage.
        EndMenu();
        return 0;
      case WM_COMMAND:
        command(wParam);
        return 0;
      case WM_ENDSESSION:
        // Log-off and shut-down end a program without a console right after this
        // message, and no console control event reaches it: Quit first, as the menu's
        // Quit would, so the status file and the links are left as Quit leaves them.
        if (wParam != FALSE && events_.command) events_.command(TrayCommand::kQuit);
        return 0;
      case WM_TIMER:
        if (wParam == kTickTimer && events_.tick) events_.tick();
        return 0;
      case WM_CLOSE:
        // A window can be destroyed only by its own thread, which is why the destructor posts
        // WM_CLOSE instead of calling this.
        DestroyWindow(window_);
        return 0;
      case WM_DESTROY: {
        KillTimer(window_, kTickTimer);
        // Flags 0 still leave hWnd and uID set, which is all NIM_DELETE needs.
        NOTIFYICONDATAW data = iconData(0);
        Shell_NotifyIconW(NIM_DELETE, &data);
        PostQuitMessage(0);
        return 0;
      }
      default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
  }

  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that come before WM_NCCREATE find no pointer yet and get default handling.
    if (message == WM_NCCREATE) {
      auto* self = static_cast<Win32TrayIcon*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      self->window_ = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32TrayIcon*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
  }

  const std::wstring title_;
  const Events events_;
  // Written on the icon thread at WM_NCCREATE and read by show and notify on other threads after
  // start returns.
  HWND window_ = nullptr;
  UINT taskbarCreated_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  // state_, tooltip_, balloonTitle_ and balloonText_ are shared with other threads and read or
  // written only under mutex_. Until the first show the icon is the Stopped one with the tooltip
  // "Kestavo".
  TrayState state_ = TrayState::kStopped;
  std::wstring tooltip_ = L"Kestavo";
  std::wstring balloonTitle_;
  std::wstring balloonText_;
};

struct FoundIcons {
  std::wstring wantedKey;  // empty: any
  std::vector<HWND> windows;
};

// Called by EnumWindows for each top-level window. It always returns TRUE so the enumeration goes
// on: every match is collected, and sendToTrayIcon can refuse when there are several.
BOOL CALLBACK collectIcon(HWND window, LPARAM found) {
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  if (std::wstring(className) != kWindowClass) return TRUE;
  wchar_t title[1024] = {};
  GetWindowTextW(window, title, 1024);
  const std::wstring text(title);
  const std::wstring prefix(kTitlePrefix);
  // A starts-with test. The rest of the title is the folder, which goes through folderKey just as
  // the wanted one does, so letter case and trailing separators do not matter.
  if (text.rfind(prefix, 0) != 0) return TRUE;
  auto* icons = reinterpret_cast<FoundIcons*>(found);
  if (icons->wantedKey.empty() || folderKey(text.substr(prefix.size())) == icons->wantedKey) {
    icons->windows.push_back(window);
  }
  return TRUE;
}

}  // namespace

std::unique_ptr<TrayIcon> makeTrayIcon(const std::string& installationFolder,
                                       TrayIcon::Events events) {
  // The title keeps the folder as given. Only lookups normalise it.
  auto icon = std::make_unique<Win32TrayIcon>(kTitlePrefix + win32::toUtf16(installationFolder),
                                              std::move(events));
  // Null also on a system that has a notification area, when the hidden window could not be made.
  if (!icon->start()) return nullptr;
  return icon;
}

bool hasNotificationArea() { return true; }

// Every request is only posted. An empty answer means the message was queued, not that the program
// acted on it.
std::string sendToTrayIcon(const std::string& installationFolder, TrayRequest request) {
  FoundIcons icons;
  if (!installationFolder.empty()) icons.wantedKey = folderKey(win32::toUtf16(installationFolder));
  EnumWindows(&collectIcon, reinterpret_cast<LPARAM>(&icons));
  if (icons.windows.empty()) {
    return installationFolder.empty() ? "no Kestavo shows an icon"
                                      : "no Kestavo of " + installationFolder + " shows an icon";
  }
  // With several matches none is chosen, so an empty folder never reaches the wrong installation.
  if (icons.windows.size() > 1) return "more than one Kestavo shows an icon: name its installation folder";
  const HWND window = icons.windows.front();
  BOOL posted = FALSE;
  switch (request) {
    case TrayRequest::kOpenPage:
      // The command's number goes in wParam, as a menu click delivers it, so it takes the same
      // path through command.
      posted = PostMessageW(window, WM_COMMAND, static_cast<WPARAM>(TrayCommand::kOpenPage), 0);
      break;
    case TrayRequest::kStart:
      posted = PostMessageW(window, WM_COMMAND, static_cast<WPARAM>(TrayCommand::kStart), 0);
      break;
    case TrayRequest::kStop:
      posted = PostMessageW(window, WM_COMMAND, static_cast<WPARAM>(TrayCommand::kStop), 0);
      break;
    case TrayRequest::kQuit:
      posted = PostMessageW(window, WM_COMMAND, static_cast<WPARAM>(TrayCommand::kQuit), 0);
      break;
    case TrayRequest::kShowMenu:
      posted = PostMessageW(window, kShowMenuMessage, 0, 0);
      break;
    case TrayRequest::kCloseMenu:
      posted = PostMessageW(window, kCloseMenuMessage, 0, 0);
      break;
  }
  // A non-empty answer carries the error code that GetLastError reports for the failed post.
  return posted ? std::string() : "the icon's window took no message (error " + std::to_string(GetLastError()) + ")";
}

}  // namespace kestavo::platform
