// The connection's network thread, its queues and the hand-off to the main thread.
#include "services/net/net_client.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never jumps when the system time is changed, so the heartbeat keeps its pace.
int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

/// At most max bytes of text, cut before a UTF-8 continuation byte.
std::string Shorten(const std::string& text, size_t max) {
  // The limit counts bytes, and the ellipsis comes on top of it. With max 256 and a three-byte
  // character starting at byte 255, end moves from 256 back to 255 and the whole character is left
  // out.
  if (text.size() <= max) return text;
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "…";
}

// Builds the parameter list for an error line: strings show their shortened value, other types
// only their name, and a parameter without a type shows "?".
std::string Describe(const std::vector<WireParam>& params) {
  std::string out;
  for (const WireParam& p : params) {
    if (!out.empty()) out += ",";
    out += p.type != nullptr && p.type->kind == WireKind::String ? Shorten(p.value.text, 256)
                                                                 : (p.type != nullptr ? p.type->name : "?");
  }
  return out;
}

}  // namespace

NetClient::NetClient(ClientSettings settings) : settings_(std::move(settings)) { readBuf_.resize(kReadSize); }

// Destroying a std::thread that is still joinable ends the program, so the thread is stopped and
// joined first. Unlike Close, this posts no state.
NetClient::~NetClient() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

void NetClient::AddTarget(const void* owner, std::vector<RemoteMethod> methods) {
  for (RemoteMethod& m : methods) methods_.emplace_back(owner, std::move(m));
}

void NetClient::RemoveTarget(const void* owner) {
  std::erase_if(methods_, [owner](const auto& e) { return e.first == owner; });
}

void NetClient::Detach() {
  listener_ = nullptr;
  // Poll still drains what arrives after this: states and queue notices go nowhere, and a call
  // only logs that its method was not found.
  methods_.clear();
  OnUploadEnded.Clear();
}

void NetClient::Connect() {
  if (running_) return;
  // A thread that ended by itself, after a failed first connect or when reconnection gave up, is
  // still joinable, and assigning a new thread over it would end the program.
  if (worker_.joinable()) worker_.join();
  stop_ = false;
  closed_ = false;
  refused_ = false;
  // Set before the thread starts, so a second Connect straight after this one returns at the check
  // above.
  running_ = true;
  worker_ = std::thread([this] { Run(); });
}

void NetClient::Close(int flushWaitMs) {
  if (flushWaitMs > 0 && connected_) {
    // Give what is queued a moment to go out; this returns as soon as everything is written.
    const auto end = Clock::now() + std::chrono::milliseconds(flushWaitMs);
    while (connected_ && Clock::now() < end) {
      bool queued;
      {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queued = !ordinary_.empty() || !uploadQueue_.empty() || !newUploads_.empty();
      }
      // Empty queues alone do not mean written: SendPass moves the records into out_ first, and
      // outEmpty_ turns true again only when a later pass finds nothing to send or the connection
      // ends. Upload chunks the server has not asked for yet are not waited for.
      if (!queued && outEmpty_) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Cleared before the join so that Call, SendRaw and UploadFile refuse new work from here on.
  connected_ = false;
  stop_ = true;
  if (worker_.joinable()) worker_.join();
  uid_ = 0;
  attempts_ = 0;
  // The exchange lets Closed be posted once per Connect: a second Close stays quiet, and so does a
  // Close after Reconnect gave up, which has already set closed_ and posted the state.
  if (!closed_.exchange(true)) PostState(ClientState::Closed);
}

// The main thread's way into the ordinary queue. The limit counts records, not bytes, and a full
// queue refuses the new record and keeps the old ones.
bool NetClient::Enqueue(uint8_t marker, uint8_t command, Bytes data) {
  std::lock_guard<std::mutex> lock(queueMutex_);
  if (ordinary_.size() >= kMaxQueued) {
    Debug::LogWarning("数据缓存列表超出限制!");
    return false;
  }
  ordinary_.push_back(Model{marker, command, std::move(data)});
  return true;
}

bool NetClient::Call(const std::string& method, std::vector<WireParam> params, uint8_t command) {
  if (!connected_) return false;
  WireCall call;
  call.method = method;
  call.params = std::move(params);
  Bytes payload;
  std::string error;
  // Encoding happens here on the caller's thread, so a bad parameter is reported at once and the
  // network thread only handles finished bytes.
  if (!EncodeCall(call, payload, &error)) {
    Debug::LogError("序列化:" + method + "(" + Describe(call.params) + ")出错 详细信息:" + error);
    return false;
  }
  return Enqueue(kCallMarker, command, std::move(payload));
}

bool NetClient::SendRaw(uint8_t command, Bytes data) {
  if (!connected_) return false;
  if (data.size() > kMaxRawOrdinary) {
    Debug::LogWarning("数据太大，请分段发送!");
    return false;
  }
  return Enqueue(kRawMarker, command, std::move(data));
}

uint32_t NetClient::UploadFile(const std::string& path, size_t chunkSize) {
  if (!connected_) return 0;
  namespace stdfs = std::filesystem;
  const stdfs::path file(path);
  std::error_code ec;
  // A bare file name has no parent path and is refused: "save.zip" fails here, while
  // "logs/save.zip" passes if the folder exists.
  if (!file.has_parent_path() || !stdfs::is_directory(file.parent_path(), ec)) {
    Debug::LogError("上传失败，文件夹不存在:" + file.parent_path().string());
    return 0;
  }
  if (chunkSize == 0 || chunkSize > kMaxChunk) {
    Debug::LogError("上传失败，分段大小不可用:" + std::to_string(chunkSize));
    return 0;
  }
  Upload u;
  u.name = file.filename().string();
  u.chunk = chunkSize;
  // Opened here and not on the network thread, so that a file that cannot be opened gives the
  // caller 0 instead of an upload that fails later.
  u.file = std::make_unique<std::ifstream>(file, std::ios::binary);
  const uint64_t length = stdfs::file_size(file, ec);
  if (!*u.file || ec || u.name.size() > kMaxTextBytes) {
    Debug::LogError("上传失败，文件无法打开:" + path);
    return 0;
  }
  u.length = length;
  u.id = nextUploadId_++;
  // Id 0 means that nothing is sent, so when the counter wraps past 4294967295 the zero is
  // skipped.
  if (u.id == 0) u.id = nextUploadId_++;
  const uint32_t id = u.id;
  std::lock_guard<std::mutex> lock(queueMutex_);
  newUploads_.push_back(std::move(u));
  return id;
}

// ---- the hand-off ----

void NetClient::Post(Item item) {
  std::lock_guard<std::mutex> lock(itemsMutex_);
  items_.push_back(std::move(item));
}

void NetClient::PostLog(engine::LogType type, std::string text) {
  Item it(Item::Kind::Log);
  it.logType = type;
  it.text = std::move(text);
  Post(std::move(it));
}

void NetClient::PostState(ClientState state) {
  // The game hears only the latest state of those that happened since it last looked.
  std::lock_guard<std::mutex> lock(itemsMutex_);
  // The new state goes to the end of the list, so it is delivered after the calls and logs already
  // waiting, even if the state it replaces stood before them.
  std::erase_if(items_, [](const Item& i) { return i.kind == Item::Kind::State; });
  Item it(Item::Kind::State);
  it.state = state;
  items_.push_back(std::move(it));
}

void NetClient::Poll() {
  std::vector<Item> items;
  {
    std::lock_guard<std::mutex> lock(itemsMutex_);
    // The list is taken out whole so that handlers run without the lock. A handler may call Close,
    // which posts a state and would otherwise wait forever on itemsMutex_; what is posted
    // meanwhile waits for the next Poll.
    items.swap(items_);
  }
  for (Item& it : items) {
    switch (it.kind) {
      case Item::Kind::Log:
        if (it.logType == engine::LogType::Error)
          Debug::LogError(it.text);
        else if (it.logType == engine::LogType::Warning)
          Debug::LogWarning(it.text);
        else
          Debug::Log(it.text);
        break;
      case Item::Kind::State: Deliver(it.state); break;
      case Item::Kind::Call: Dispatch(it.call); break;
      case Item::Kind::UploadEnded: OnUploadEnded.Invoke(it.id, it.ok); break;
      case Item::Kind::Queuing:
        if (listener_) listener_->OnWhenQueuing(it.a, it.b);
        break;
      case Item::Kind::QueueCancelled:
        if (listener_) listener_->OnQueueCancellation();
        break;
      case Item::Kind::ServerFull:
        if (listener_) listener_->OnServerFull();
        break;
    }
  }
}

void NetClient::Deliver(ClientState state) {
  if (listener_ == nullptr) return;
  switch (state) {
    case ClientState::Connected: listener_->OnConnected(); break;
    case ClientState::ConnectFailed: listener_->OnConnectFailed(); break;
    case ClientState::TryingToReconnect: listener_->OnTryToConnect(); break;
    case ClientState::Disconnected: listener_->OnDisconnect(); break;
    case ClientState::ConnectionLost: listener_->OnConnectLost(); break;
    case ClientState::Closed: listener_->OnCloseConnect(); break;
    case ClientState::Reconnected: listener_->OnReconnect(); break;
  }
}

void NetClient::Dispatch(WireCall& call) {
  if (call.method.empty()) return;
  if (settings_.logCalls) Debug::Log("收到调用:" + call.method);
  // The matches are copied because a method that runs may add or remove targets, which would
  // invalidate a walk over methods_. Several owners may register the same name, and each match is
  // tried.
  std::vector<RemoteMethod> matches;
  for (const auto& [owner, m] : methods_)
    if (m.name == call.method) matches.push_back(m);
  if (matches.empty()) {
    Debug::LogWarning("找不到方法:" + call.method);
    return;
  }
  for (const RemoteMethod& m : matches) {
    // Count and types must agree position by position. A mismatch skips this target only; the
    // others of the same name still run.
    bool fits = m.params.size() == call.params.size();
    for (size_t i = 0; fits && i < m.params.size(); ++i) fits = SameType(m.params[i], call.params[i].type);
    if (!fits) {
      Debug::LogWarning("参数类型不匹配:" + call.method);
      continue;
    }
    // A standard exception is logged here so that one failing method does not keep the remaining
    // matches, or the rest of Poll's items, from running.
    try {
      m.run(call.params);
    } catch (const std::exception& e) {
      Debug::LogError(call.method + "方法内部发生错误! 详细信息:" + e.what());
    }
  }
}

// ---- the network thread ----

int64_t NetClient::Now() const { return settings_.clockMs ? settings_.clockMs() : SteadyMs(); }

// The body of the network thread. Only a failed first connect ends it early; a connection lost
// later stays in this loop, where HeartbeatTick tries to restore it.
void NetClient::Run() {
  if (!ConnectSteps()) {
    socket_.Close();
    PostLog(engine::LogType::Warning, "服务器尚未开启或连接IP端口错误!");
    PostState(ClientState::ConnectFailed);
    // Set before running_ is cleared, so whoever sees the thread ended can already read why.
    refused_ = !stop_;  // a close during the attempt is no refusal
    running_ = false;
    return;
  }
  connected_ = true;
  PostState(ClientState::Connected);
  int64_t nextTick = Now() + kHeartbeatMs;
  while (!stop_ && !closedHere_) {
    Service(1);
    for (int64_t now = Now(); !stop_ && !closedHere_ && now >= nextTick; now = Now()) {
      // The due time advances by a fixed step, so the pace does not drift. If the tick due at 1000
      // is reached at 3400, those for 1000, 2000 and 3000 run back to back and the next is due at
      // 4000; had the first one tried to reconnect, the next would be due at 4400 or later.
      nextTick += kHeartbeatMs;
      const bool attempted = HeartbeatTick();
      ++ticks_;
      // Ticks that fell due while an attempt ran are skipped, as a timer skips a busy callback.
      if (attempted) nextTick = std::max(nextTick, Now() + kHeartbeatMs);
    }
  }
  // Cleared before the queues are emptied, so the main thread stops adding to them. running_ comes
  // last, because Connect may start over as soon as it is false.
  connected_ = false;
  socket_.Close();
  reader_.Clear();
  out_.clear();
  outPos_ = 0;
  outEmpty_ = true;
  ClearQueues();
  AbortUploads();
  uid_ = 0;
  attempts_ = 0;
  closedHere_ = false;
  running_ = false;
}

// One attempt, shared by the first connect and by Reconnect. A single deadline covers the name
// lookup, the connect and the identification, and it uses real time even when the settings supply
// another heartbeat clock.
bool NetClient::ConnectSteps() {
  ++connectTries_;
  // While this is set, Lost only closes and clears; the caller of this method reports the failure.
  connecting_ = true;
  const auto deadline = Clock::now() + std::chrono::milliseconds(settings_.identifyTimeoutMs);
  auto fail = [this] {
    socket_.Close();
    reader_.Clear();
    connecting_ = false;
    return false;
  };
  std::string error;
  std::vector<std::string> addresses = engine::tcp::TcpSocket::Resolve(settings_.host, &error);
  // If the lookup finds nothing, the host text itself is tried, so the failure comes from the
  // connect with its own error.
  if (addresses.empty()) addresses.push_back(settings_.host);
  thread_local std::mt19937 pick{std::random_device{}()};
  // One address is picked at random for each attempt, so a name with several addresses may lead a
  // retry to a different one.
  const std::string& address = addresses[std::uniform_int_distribution<size_t>(0, addresses.size() - 1)(pick)];
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (!socket_.Connect(
          address, settings_.port, static_cast<int>(left), [this] { return stop_.load(); }, &error)) {
    PostLog(engine::LogType::Log, "连接失败:" + error);
    return fail();
  }
  uid_ = 0;
  reader_.Clear();
  out_.clear();
  outPos_ = 0;
  // Zero means not identified yet. Service reads the socket, and HandleRecord sets uid_ when the
  // identification record arrives.
  while (uid_ == 0) {
    if (stop_) {
      PostLog(engine::LogType::Warning, "客户端调用Close!");
      return fail();
    }
    if (Clock::now() >= deadline) {
      PostLog(engine::LogType::Warning, "uid赋值失败!连接超时处理");
      return fail();
    }
    Service(1);
    if (!socket_.IsOpen()) return fail();
  }
  connecting_ = false;
  silence_ = 0;
  return true;
}

// One turn of the connection: prepare output, wait up to waitMs, read, then write.
void NetClient::Service(int waitMs) {
  if (!socket_.IsOpen()) {
    // Without a socket there is nothing to wait on; the sleep keeps Run from spinning until the
    // next tick tries to reconnect.
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    return;
  }
  SendPass();
  const int flags = socket_.Wait(outPos_ < out_.size(), waitMs);
  if (flags & engine::tcp::kReadable) ReadAvailable();
  // When the socket is both broken and readable, the read goes first, so that bytes that arrived
  // before the break are still handled.
  if (socket_.IsOpen() && (flags & engine::tcp::kBroken) && !(flags & engine::tcp::kReadable)) Lost();
  if (socket_.IsOpen() && outPos_ < out_.size()) WritePending();
}

void NetClient::ReadAvailable() {
  // At most 16 reads of 65507 bytes, about 1 MB, in one turn, so that a steady stream from the
  // server cannot hold up sending and the heartbeat.
  for (int reads = 0; reads < 16 && socket_.IsOpen(); ++reads) {
    const engine::tcp::IoResult r = socket_.Receive(readBuf_.data(), readBuf_.size());
    if (r.kind == engine::tcp::IoResult::Kind::WouldBlock) return;
    if (r.kind != engine::tcp::IoResult::Kind::Done) {
      Lost();
      return;
    }
    // Any received byte counts as a sign of life, whether or not it completes a frame.
    silence_ = 0;
    reader_.Feed(readBuf_.data(), r.bytes);
    std::span<const uint8_t> body;
    FrameReader::Problem problem;
    while (reader_.Next(body, problem)) HandleBody(body);
    // A failed check is only logged and the connection goes on, unlike a bad length, which drops
    // it.
    if (problem == FrameReader::Problem::BadCheck) {
      PostLog(engine::LogType::Warning, "[" + std::to_string(uid_) + "]CRC校验失败!");
    } else if (problem == FrameReader::Problem::BadLength) {
      // The stream cannot be trusted past a frame that lies about its length: start it afresh.
      PostLog(engine::LogType::Error, "[" + std::to_string(uid_) + "]帧长度超出范围，连接重置");
      Lost();
      return;
    }
  }
}

void NetClient::HandleBody(std::span<const uint8_t> body) {
  ByteReader in(body.data(), body.size());
  RecordView rec;
  bool badMarker = false;
  while (NextRecord(in, rec, &badMarker)) HandleRecord(rec);
  // Reported after the loop, so the records read before the bad one have already been handled.
  if (badMarker) PostLog(engine::LogType::Warning, "[" + std::to_string(uid_) + "][可忽略]协议出错!");
}

void NetClient::HandleRecord(const RecordView& rec) {
  if (rec.marker == kCallMarker) {
    WireCall call;
    std::string error;
    // Decoding comes before the command is looked at, so a ping in call form is answered only if
    // its payload decodes.
    if (!DecodeCall(rec.data.data(), rec.data.size(), WireTypes::Game(), call, &error)) {
      PostLog(engine::LogType::Warning, error);
      return;
    }
    if (cmd::IsServerCall(rec.command)) {
      Item it(Item::Kind::Call);
      it.call = std::move(call);
      std::lock_guard<std::mutex> lock(itemsMutex_);
      // Calls wait for the main thread (which holds them until the game is loaded); past this many the
      // newest are dropped rather than let the list grow without end.
      if (items_.size() >= kMaxQueued) return;
      items_.push_back(std::move(it));
    } else if (rec.command == cmd::kPing) {
      // Answered, not run: a ping carries no call for the game.
      EnqueueInternal(kCallMarker, cmd::kPong, Bytes(rec.data.begin(), rec.data.end()));
    }
    return;  // any other command goes to the raw-message hook, which the game leaves empty
  }
  ByteReader in(rec.data.data(), rec.data.size());
  switch (rec.command) {
    case cmd::kHeartbeat: EnqueueInternal(kRawMarker, cmd::kHeartbeatAnswer, {}); break;
    case cmd::kIdentify: {
      uint64_t uid = 0;
      std::string identity;
      // A zero uid or an unreadable identity leaves uid_ alone, and ConnectSteps goes on waiting
      // until its deadline. The identity text is only checked for presence, not kept.
      if (in.Var(uid, 4) && uid != 0 && in.Text(identity)) uid_ = static_cast<uint32_t>(uid);
      break;
    }
    case cmd::kPing: EnqueueInternal(kRawMarker, cmd::kPong, Bytes(rec.data.begin(), rec.data.end())); break;
    case cmd::kNextChunk: {
      uint64_t id = 0;
      if (!in.Var(id, 4)) break;
      // An id that is no longer open, such as that of an upload already ended, is ignored.
      if (auto it = uploads_.find(static_cast<uint32_t>(id)); it != uploads_.end()) SendChunk(it->second);
      break;
    }
    case cmd::kQueuePosition: {
      uint64_t total = 0, count = 0;
      Item it(Item::Kind::Queuing);
      if (in.Var(total, 4)) in.Var(count, 4);
      // Going through int32_t restores the sign: 4294967295 becomes -1. A value that could not be
      // read stays 0, and the notice is posted all the same.
      it.a = static_cast<int>(static_cast<int32_t>(total));
      it.b = static_cast<int>(static_cast<int32_t>(count));
      Post(std::move(it));
      break;
    }
    case cmd::kQueueCancelled: Post(Item(Item::Kind::QueueCancelled)); break;
    case cmd::kServerFull: Post(Item(Item::Kind::ServerFull)); break;
    // 9 needs nothing (any byte resets the silence), 21 nothing either (identification already marked the
    // client connected), and 30 towards the client would be a download: the game accepts none, so nothing
    // the server sends is ever written to disk.
    default: break;
  }
}

// The network thread's counterpart of Enqueue; when the queue is full the record is dropped
// without a log line.
void NetClient::EnqueueInternal(uint8_t marker, uint8_t command, Bytes data) {
  std::lock_guard<std::mutex> lock(queueMutex_);
  if (ordinary_.size() < kMaxQueued) ordinary_.push_back(Model{marker, command, std::move(data)});
}

void NetClient::SendPass() {
  if (outPos_ < out_.size()) return;  // a frame is still on its way: it is finished first, never dropped
  out_.clear();
  outPos_ = 0;
  // Comes before the queues are taken, so that the first chunk of a new upload goes out in this
  // same pass.
  StartPendingUploads();
  std::vector<Model> ordinary, uploads;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    ordinary.swap(ordinary_);
    uploads.swap(uploadQueue_);
  }
  if (ordinary.empty() && uploads.empty()) {
    outEmpty_ = true;
    return;
  }
  outEmpty_ = false;
  FrameBuilder frames(out_, true);
  // Ordinary records are placed ahead of the file chunks, so calls do not wait behind an upload's
  // data queued in the same pass.
  for (const Model& m : ordinary) frames.Add(m.marker, m.command, m.data);
  frames.Finish();
  FrameBuilder chunks(out_, false);
  for (const Model& m : uploads) chunks.Add(m.marker, m.command, m.data);
  chunks.Finish();
}

void NetClient::WritePending() {
  while (outPos_ < out_.size()) {
    const engine::tcp::IoResult r = socket_.Send(out_.data() + outPos_, out_.size() - outPos_);
    // The unsent rest stays in out_ for a later turn: if 600 of 1000 bytes were taken, outPos_ is
    // 600 and the next write starts there.
    if (r.kind == engine::tcp::IoResult::Kind::WouldBlock) return;
    if (r.kind != engine::tcp::IoResult::Kind::Done) {
      Lost();
      return;
    }
    outPos_ += r.bytes;
  }
  out_.clear();
  outPos_ = 0;
}

bool NetClient::HeartbeatTick() {
  // ReadAvailable resets the count. After the last byte, ticks 1 to 5 do nothing; from the sixth
  // on, each tick sends a heartbeat while connected, or tries to reconnect otherwise, until
  // something is received.
  if (++silence_ <= kSilentTicks) return false;
  if (connected_) {
    EnqueueInternal(kRawMarker, cmd::kHeartbeat, {});
    return false;
  }
  Reconnect();
  return true;
}

void NetClient::Reconnect() {
  socket_.Close();
  uid_ = 0;
  if (ConnectSteps()) {
    attempts_ = 0;
    silence_ = 0;
    // What was queued for the old connection is dropped, not sent on the new one. This must come
    // before connected_ is set, or it could throw away fresh calls.
    ClearQueues();
    connected_ = true;
    PostLog(engine::LogType::Log, "重连成功...");
    PostState(ClientState::Reconnected);
    return;
  }
  const int n = ++attempts_;
  // Failures 1 to 9 in a row post TryingToReconnect, each after its attempt; the tenth closes the
  // client. closedHere_ then ends Run's loop, and a success sets the count back to 0.
  if (n >= kMaxReconnects) {
    closedHere_ = true;
    closed_ = true;
    connected_ = false;
    PostLog(engine::LogType::Warning, "连接失败!请检查网络是否异常");
    PostState(ClientState::Closed);
    return;
  }
  PostLog(engine::LogType::Log, "尝试重连:" + std::to_string(n) + "...");
  PostState(ClientState::TryingToReconnect);
}

// Drops the socket together with any half-read or half-written frame, since neither could be
// continued on another connection.
void NetClient::Lost() {
  socket_.Close();
  reader_.Clear();
  out_.clear();
  outPos_ = 0;
  outEmpty_ = true;
  if (connecting_) return;  // a failed connect step, reported by the connect
  connected_ = false;
  ClearQueues();
  AbortUploads();
  PostLog(engine::LogType::Warning, "连接中断!");
  PostState(ClientState::ConnectionLost);
}

void NetClient::ClearQueues() {
  std::vector<Upload> unstarted;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    ordinary_.clear();
    uploadQueue_.clear();
    unstarted.swap(newUploads_);
  }
  // Runs after the lock is released, so the two mutexes are not held together. Uploads that never
  // started are reported as abandoned too, because their ids were already given out.
  for (Upload& u : unstarted) EndUpload(u.id, false);
}

void NetClient::StartPendingUploads() {
  std::vector<Upload> started;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    // Taken out under the lock and started outside it: SendChunk locks queueMutex_ itself and
    // would block forever if it were still held.
    started.swap(newUploads_);
  }
  for (Upload& u : started) {
    const uint32_t id = u.id;
    auto [it, fresh] = uploads_.emplace(id, std::move(u));
    if (fresh) SendChunk(it->second);
  }
}

void NetClient::SendChunk(Upload& u) {
  // With 2500 bytes and chunks of 1000, the sends carry 1000, 1000 and 500. With 2000 bytes the
  // second is already the last, so no empty chunk follows; an empty file sends one record with no
  // data.
  const bool last = u.pos + u.chunk >= u.length;
  const uint64_t n = last ? u.length - u.pos : u.chunk;
  Bytes data;
  ByteWriter w(data);
  // Every chunk repeats the id, the total length and the name before its own size and bytes.
  w.Var(u.id);
  w.Var(u.length);
  w.Text(u.name);
  w.Var(n);
  const size_t at = data.size();
  data.resize(at + static_cast<size_t>(n));
  u.file->seekg(static_cast<std::streamoff>(u.pos));
  u.file->read(reinterpret_cast<char*>(data.data() + at), static_cast<std::streamsize>(n));
  // Fewer bytes than expected, for instance because the file shrank after it was opened, end the
  // upload as failed, and this chunk is not queued.
  if (!*u.file || static_cast<uint64_t>(u.file->gcount()) != n) {
    PostLog(engine::LogType::Error, "上传读取失败:" + u.name);
    EndUpload(u.id, false);
    return;
  }
  u.pos += n;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    uploadQueue_.push_back(Model{kRawMarker, cmd::kFileChunk, std::move(data)});
  }
  // EndUpload erases the entry that u refers to, so u must not be used after this call.
  if (last) EndUpload(u.id, true);
}

void NetClient::EndUpload(uint32_t id, bool ok) {
  // Erasing an id that is not in the map does nothing, which ClearQueues relies on for uploads
  // that never started.
  uploads_.erase(id);  // closes the file
  Item it(Item::Kind::UploadEnded);
  it.id = id;
  it.ok = ok;
  Post(std::move(it));
}

void NetClient::AbortUploads() {
  std::vector<uint32_t> ids;
  // The ids are collected first because EndUpload erases from uploads_, which would break a loop
  // running over the map itself.
  for (const auto& [id, u] : uploads_) ids.push_back(id);
  for (uint32_t id : ids) {
    PostLog(engine::LogType::Warning, "上传中断:" + uploads_.at(id).name);
    EndUpload(id, false);
  }
}

}  // namespace net
