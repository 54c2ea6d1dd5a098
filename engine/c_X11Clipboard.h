#pragma once
// The CLIPBOARD selection served and read from an X connection and a thread of our own. A text of
// any size reaches other programs: texts larger than one piece go by X11's incremental transfer
// (INCR), piece by piece as the requestor takes them. Another program's text is read the same
// way, within a time and a size limit, so that an owner that never answers cannot hold the
// program. X errors on this connection come back as values and end only the transfer they
// concern.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct xcb_connection_t;
struct xcb_selection_request_event_t;
struct xcb_property_notify_event_t;
struct xcb_selection_clear_event_t;
struct xcb_selection_notify_event_t;

namespace AppCore
{

class X11ClipboardOwner
{
public:
    // Largest piece written in one request; texts up to this size go in one piece.
    static constexpr uint32_t kPieceBytes = 1u << 20;
    // A transfer whose requestor takes no piece for this long is dropped.
    static constexpr std::chrono::seconds kStallTime{10};
    // At the end, a clipboard manager gets this long to take a copy of the text.
    static constexpr std::chrono::seconds kHandoverTime{2};
    // A read of another program's text, all of it, takes at most this long...
    static constexpr std::chrono::seconds kReadTime{3};
    // ...and at most this many bytes.
    static constexpr size_t kMaxReadBytes = size_t(16) << 20;

    enum class ReadResult
    {
        Text,      // the text, possibly empty
        NoText,    // no owner, or it has no text for us
        TimedOut,  // the text was not all there within kReadTime
        TooLarge   // the text is larger than kMaxReadBytes
    };

    X11ClipboardOwner();  // connects to $DISPLAY; Ready() is false without one
    ~X11ClipboardOwner();
    X11ClipboardOwner(const X11ClipboardOwner&) = delete;
    X11ClipboardOwner& operator=(const X11ClipboardOwner&) = delete;

    bool Ready() const { return connection != nullptr; }
    // Takes the selection with this text.
    void SetText(const std::string& text);
    // True while no other program has taken the selection since SetText.
    bool Owns() const { return owned.load(); }
    std::string Text() const;
    // The clipboard's text: ours, or another program's (UTF8_STRING, else STRING made UTF-8).
    // Waits at most kReadTime; `out` is left empty unless the result is Text.
    ReadResult Read(std::string& out);

private:
    using Clock = std::chrono::steady_clock;
    struct Transfer
    {
        uint32_t requestor = 0;
        uint32_t property = 0;
        uint32_t type = 0;
        std::shared_ptr<const std::string> text;
        size_t sent = 0;
        Clock::time_point last;
    };
    enum Atom
    {
        Clipboard,
        Targets,
        Utf8String,
        String,
        TextPlainUtf8,
        TextPlain,
        Incr,
        Multiple,
        AtomPair,
        ClipboardManager,
        SaveTargets,
        ReadProperty,
        AtomCount
    };

    // A read of another program's text, owner thread only. Each read has a requestor window of
    // its own, so that a late answer or piece for an earlier read never mixes in.
    struct Reading
    {
        uint64_t serial = 0;  // 0: none
        uint32_t window = 0;
        uint32_t target = 0;
        uint32_t type = 0;  // of the text received
        bool incremental = false;
        std::string text;
    };

    xcb_connection_t* connection = nullptr;
    uint32_t window = 0;
    uint32_t root = 0;
    uint32_t atoms[AtomCount] = {};
    uint32_t pieceBytes = kPieceBytes;
    int wakeFd = -1;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> owned{false};

    mutable std::mutex lock;
    std::shared_ptr<const std::string> text;  // guarded by lock
    bool claim = false;                       // guarded by lock: take the selection
    bool handover = false;                    // guarded by lock: offer the text to a manager
    bool handedOver = false;                  // guarded by lock: the manager answered, or none
    std::condition_variable handoverDone;
    bool handoverAsked = false;  // owner thread only

    std::vector<Transfer> transfers;  // owner thread only

    uint64_t readWanted = 0;                     // guarded by lock: the read the caller waits for, 0 none
    uint64_t readSerial = 0;                     // guarded by lock
    bool readDone = false;                       // guarded by lock
    ReadResult readResult = ReadResult::NoText;  // guarded by lock
    std::string readText;                        // guarded by lock
    std::condition_variable readFinished;
    Reading reading;           // owner thread only
    uint64_t readStarted = 0;  // owner thread only

    void Run();
    void Wake();
    void Claim();
    void AskManager();
    void EndHandover();
    uint32_t AnswerMultiple(const xcb_selection_request_event_t* e, uint32_t property);
    void OnRequest(const xcb_selection_request_event_t* e);
    void OnPropertyNotify(const xcb_property_notify_event_t* e);
    void OnClear(const xcb_selection_clear_event_t* e);
    void OnError(uint32_t resource);
    bool IsTextTarget(uint32_t target) const;
    uint32_t Answer(const xcb_selection_request_event_t* e, uint32_t property);
    uint32_t AnswerTarget(const xcb_selection_request_event_t* e, uint32_t property);
    void SendPiece(Transfer& t);
    void EndStalledTransfers();
    void UnwatchIfDone(uint32_t requestor);
    void EndTransfersOf(uint32_t requestor);
    // False when no transfer ran there.
    bool EndTransfer(uint32_t requestor, uint32_t property);
    void StartRead();
    void AskForText();
    void OnReadNotify(const xcb_selection_notify_event_t* e);
    void OnReadProperty(const xcb_property_notify_event_t* e);
    void TakeReadProperty();
    void FinishRead(ReadResult result);
    void EndRead();
};

}  // namespace AppCore
