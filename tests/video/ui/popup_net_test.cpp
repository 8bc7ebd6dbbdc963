// The popup and the wall's door frame as real windows (offscreen) on
// loopback camera streams: pictures arrive and the first one is saved, the
// window keeps the picture's aspect, a call ends on a black stream, on the
// watchdog and on the video-only time, the door button reaches the device,
// the second camera swaps into the main picture, faults show, and a stop
// while a decoder waits for the main thread returns at once.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "config/cfgUnit.h"
#include "platform/MainLoop.h"
#include "platform/Registry.h"
#include "platform/ui/QtLoopBackend.h"
#include "support/ChildProcess.h"
#include "support/LoopbackHttpServer.h"
#include "support/UdpPeer.h"
#include "video/Jpeg.h"
#include "video/LichtThread.h"
#include "video/SnapshotNames.h"
#include "video/ui/HauptProgramm.h"
#include "video/ui/SmallPrompts.h"
#include "video/ui/tuerVideo.h"

namespace oculon::video::ui {
namespace {

using namespace std::chrono_literals;
using config::TSingleConfig;
using testsupport::LoopbackHttpServer;
using testsupport::Millis;
using testsupport::MjpegOptions;
using testsupport::RecordedRequest;
using testsupport::Script;
using testsupport::UdpPeer;
using Clock = std::chrono::steady_clock;

// Colour bars over a grey ramp, so that a picture is plainly not black.
std::string testPattern(int width, int height, int shift = 0) {
    static const std::uint8_t bars[8][3] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                                            {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};
    Image image;
    image.reshape(width, height, PixelFormat::Bgrx32);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = image.row(y);
        for (int x = 0; x < width; ++x, p += 4) {
            const std::uint8_t* c = bars[((x + shift) * 8 / width) % 8];
            if (y > height * 3 / 4) {
                const auto v = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
                p[0] = p[1] = p[2] = v;
            } else {
                p[0] = c[2];
                p[1] = c[1];
                p[2] = c[0];
            }
            p[3] = 0xFF;
        }
    }
    const auto bytes = encodeJpeg(viewOf(image), 90);
    return {bytes.begin(), bytes.end()};
}

std::string plainJpeg(std::uint8_t r, std::uint8_t g, std::uint8_t b, int width = 320, int height = 240) {
    Image image;
    image.reshape(width, height, PixelFormat::Bgrx32);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = image.row(y);
        for (int x = 0; x < width; ++x, p += 4) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
            p[3] = 0xFF;
        }
    }
    const auto bytes = encodeJpeg(viewOf(image), 90);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::filesystem::path> jpegsIn(const std::string& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".jpg") files.push_back(e.path());
    return files;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool pumpUntil(const std::function<bool()>& pred, Millis timeout = Millis(5000)) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeout.count()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

void pumpFor(Millis d) {
    pumpUntil([] { return false; }, d);
}

QRgb pixelAt(QWidget& w, const char* name, int x, int y) {
    auto* image = w.findChild<VideoImage*>(QString::fromLatin1(name));
    return image ? image->bitmap().pixel(x, y) : 0;
}

bool nearColour(QRgb c, int r, int g, int b) {
    return std::abs(qRed(c) - r) < 12 && std::abs(qGreen(c) - g) < 12 && std::abs(qBlue(c) - b) < 12;
}

class PopupNet : public ::testing::Test {
protected:
    void SetUp() override {
        config::sprache = config::lang_en;
        settings = std::make_unique<config::TVideoConfig>(std::make_shared<platform::MemoryRegistryStore>());
        settings->schreibeFirstPictPath(folder.path() + "/");
        config::videoConfig = settings.get();
    }
    void TearDown() override {
        pumpFor(50ms);
        config::videoConfig = nullptr;
    }

    TSingleConfig stationFor(const LoopbackHttpServer& s, config::TVideoServerType typ = config::LindavorCam) {
        TSingleConfig st;
        st.typ = typ;
        st.Name = "Door 1";
        st.Ip = s.address();
        st.Port = std::to_string(s.port());
        st.tuerDauer = 5;
        return st;
    }

    static void withSecondCamera(TSingleConfig& s, const LoopbackHttpServer& camera) {
        s.secondaryName = "Yard";
        s.secondaryType = config::LindavorCam;
        s.secondaryIp = camera.address();
        s.secondaryPort = std::to_string(camera.port());
    }

    // A camera that streams `frames` for every GET and answers any other
    // request (the relay POST) with 200.
    static void serve(LoopbackHttpServer& server, std::vector<std::string> frames, MjpegOptions options) {
        server.setHandler([frames, options](const RecordedRequest& r) {
            if (r.method != "GET") return Script::reply(200, "OK", "");
            return Script::mjpeg(frames, options);
        });
    }

    static MjpegOptions steady(Millis interval = 40ms, std::size_t repeat = 1000) {
        MjpegOptions o;
        o.interval = interval;
        o.repeat = repeat;
        o.holdOpenAtEnd = true;
        return o;
    }

    testsupport::TempDir folder;
    std::unique_ptr<config::TVideoConfig> settings;
};

TEST_F(PopupNet, ShowsTheStreamSavesTheFirstPictureAndKeepsTheAspect) {
    settings->schreibeStoreFirstPict(true);
    settings->schreibeAllowConfig(true);
    LoopbackHttpServer camera;
    serve(camera, {testPattern(320, 180), testPattern(320, 180, 40)}, steady());

    TVideobild popup;
    int ended = 0;
    int screenSaverStops = 0;
    popup.callEnd = [&](TVideobild&) { ++ended; };
    popup.setScreenSaverStop([&] { ++screenSaverStops; });
    popup.startVideo(stationFor(camera), false);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(screenSaverStops, 1);
    EXPECT_EQ(popup.windowTitle(), "Door 1");
    auto* name = popup.findChild<QLabel*>("namePanel");
    EXPECT_EQ(name->text(), "  Door 1");
    // A gateway calling again turns the name red until its call is shown.
    popup.setNameHighlight(true);
    EXPECT_EQ(name->palette().color(QPalette::Window), QColor(0xF5, 0x64, 0x64));
    popup.setNameHighlight(false);
    EXPECT_EQ(name->palette().color(QPalette::Window), callViewBackground());
    EXPECT_TRUE(popup.findChild<QPushButton*>("saver")->isVisible());
    EXPECT_EQ(popup.findChild<QPushButton*>("saver")->text(), "Save picture");

    auto* image = popup.findChild<VideoImage*>("Image1");
    ASSERT_TRUE(pumpUntil([&] { return image->pictureCount() >= 5; }));
    ASSERT_TRUE(camera.waitForRequests(1, Millis(1000)));
    EXPECT_EQ(camera.requests().at(0).target, "/mjpg/video.mjpg");
    EXPECT_FALSE(camera.requests().at(0).header("Authorization"));

    // A 16:9 picture in a 4:3 window: the window takes the picture's shape.
    EXPECT_NEAR(popup.aspectRatio(), 16.0 / 9.0, 1e-9);
    EXPECT_TRUE(pumpUntil(
        [&] { return std::abs(double(popup.width()) / (popup.height() - kPopupHeaderHeight) - 16.0 / 9.0) < 0.01; }));
    EXPECT_EQ(image->geometry(), QRect(0, 45, popup.width(), popup.height() - 45));

    // The first picture went into the dated folder as a JPEG.
    std::vector<std::filesystem::path> files;
    ASSERT_TRUE(pumpUntil([&] { return !(files = jpegsIn(settings->getSavePath("Door 1"))).empty(); }));
    const std::string bytes = readFile(files.at(0));
    const JpegInfo info = readJpegInfo({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    EXPECT_EQ(info.width, image->width());
    EXPECT_EQ(info.height, image->height());
    EXPECT_NE(files.at(0).filename().string().find("_Door 1.jpg"), std::string::npos);

    popup.close();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.running());
    EXPECT_EQ(ended, 1);
}

TEST_F(PopupNet, SnapshotIsThePictureAndTimeOfThePress) {
    settings->schreibeAllowConfig(true);
    LoopbackHttpServer camera;
    // About a second of red, then blue for as long as the test needs.
    std::vector<std::string> frames(25, plainJpeg(230, 20, 20));
    frames.resize(400, plainJpeg(20, 20, 230));
    serve(camera, frames, steady(40ms, 1));
    TSingleConfig station = stationFor(camera);
    station.Name = "Gate 1.5";  // a dot in the name is no file type
    TVideobild popup;
    popup.startVideo(station, false);
    auto* image = popup.findChild<VideoImage*>("Image1");
    const auto centre = [&] { return image->bitmap().pixel(image->width() / 2, image->height() / 2); };
    ASSERT_TRUE(pumpUntil([&] { return nearColour(centre(), 230, 20, 20); }));

    std::string proposed;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The stream turns blue and the clock moves on while the user chooses.
        EXPECT_TRUE(pumpUntil([&] { return nearColour(centre(), 20, 20, 230); }));
        pumpFor(1100ms);
        proposed = dialog->selectedFiles().value(0).toStdString();
        static_cast<QDialog*>(dialog)->accept();
    });
    const std::time_t pressed = std::time(nullptr);
    popup.findChild<QPushButton*>("saver")->click();

    const std::string name = std::filesystem::path(proposed).filename().string();
    std::tm at{};
    localtime_r(&pressed, &at);
    EXPECT_EQ(name.substr(0, 20), GetFileName(at, "").substr(0, 20)) << name;
    const std::string bytes = readFile(proposed + ".jpg");
    ASSERT_FALSE(bytes.empty()) << proposed;
    const Image saved = decodeJpeg({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    const std::uint8_t* mid = saved.row(saved.height / 2) + (saved.width / 2) * 4;
    EXPECT_GT(mid[2], 180) << "the saved picture is not the one shown at the press";
    EXPECT_LT(mid[0], 80);
    popup.stopVideo();
}

TEST_F(PopupNet, ClosesThreeSecondsAfterTheLastPicture) {
    LoopbackHttpServer camera;
    MjpegOptions o = steady(50ms, 4);
    serve(camera, {testPattern(160, 120)}, o);
    TVideobild popup;
    int ended = 0;
    popup.callEnd = [&](TVideobild&) { ++ended; };
    popup.startVideo(stationFor(camera), false);
    auto* image = popup.findChild<VideoImage*>("Image1");
    ASSERT_TRUE(pumpUntil([&] { return image->pictureCount() >= 4; }));
    const auto last = Clock::now();
    ASSERT_TRUE(pumpUntil([&] { return !popup.isVisible(); }, Millis(6000)));
    const auto waited = Clock::now() - last;
    EXPECT_GE(waited, 2800ms);
    EXPECT_LT(waited, 5000ms);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(image->pictureCount(), 4);
}

TEST_F(PopupNet, ABlackStreamClosesThePopupOrTellsTheOwner) {
    LoopbackHttpServer camera;
    std::vector<std::string> frames{testPattern(160, 120)};
    for (int i = 0; i < 20; ++i) frames.push_back(plainJpeg(0, 0, 0, 160, 120));
    serve(camera, frames, steady(30ms, 1));

    TSingleConfig s = stationFor(camera, config::KorvatServer);
    TVideobild popup;
    int ended = 0;
    popup.callEnd = [&](TVideobild&) { ++ended; };
    popup.startVideo(s, false);
    auto* image = popup.findChild<VideoImage*>("Image1");
    ASSERT_TRUE(pumpUntil([&] { return image->pictureCount() >= 1; }));
    const auto shown = Clock::now();
    ASSERT_TRUE(pumpUntil([&] { return !popup.isVisible(); }));
    EXPECT_LT(Clock::now() - shown, 2800ms);  // before any watchdog
    EXPECT_EQ(image->pictureCount(), 1);      // black pictures are not shown
    pumpFor(300ms);
    EXPECT_EQ(ended, 1);  // the decoder's further reports end nothing more

    // A further popup tells its owner (1039 with itself) instead.
    std::uintptr_t told = 0;
    platform::MessageTarget owner([&](platform::Message& m) {
        if (m.id == platform::WMSECVIDEOCLOSE) told = m.wParam;
    });
    popup.blackHandle = owner.id();
    popup.startVideo(s, false);
    ASSERT_TRUE(pumpUntil([&] { return told != 0; }));
    EXPECT_EQ(told, reinterpret_cast<std::uintptr_t>(&popup));
    EXPECT_TRUE(popup.isVisible());  // the owner decides
    popup.stopVideo();

    // A preview is shown even when black, and frees itself when closed.
    QPointer<TVideobild> preview(new TVideobild());
    preview->startVideo(s, true);
    EXPECT_EQ(preview->windowTitle(), "Door 1 - Preview");
    pumpFor(1500ms);
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_GT(preview->findChild<VideoImage*>("Image1")->pictureCount(), 3);
    preview->close();
    EXPECT_TRUE(pumpUntil([&] { return preview.isNull(); }));
}

TEST_F(PopupNet, DoorButtonReachesTheDevice) {
    LoopbackHttpServer camera;
    serve(camera, {testPattern(160, 120)}, steady());
    UdpPeer device;  // the gateway or telephone
    UdpPeer tray;    // stands in for the tray form's senders
    TVideobild popup;
    std::vector<std::pair<std::string, std::string>> phone;
    popup.sendFunction = [&](const std::string& frame, const std::string& host) {
        EXPECT_EQ(host, "127.0.0.1");
        tray.sendTo(host, device.port(), frame);
    };
    popup.sendFunctionLindavor = [&](const std::string& payload, const std::string& host) {
        phone.emplace_back(payload, host);
        tray.sendTo("127.0.0.1", device.port(), payload);
    };
    auto* door = popup.findChild<QPushButton*>("tuerOeffner");

    // A video server with a relay: the command frame to its gateway.
    TSingleConfig server = stationFor(camera, config::KorvatServer);
    server.ausgang = true;
    server.ausgangSchrift = "Open";
    server.moxaIP = "127.0.0.1";
    popup.startVideo(server, false);
    ASSERT_TRUE(door->isVisible());
    EXPECT_EQ(door->text(), "Open");
    door->click();
    auto got = device.next(2000ms);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->data, std::string("\x1F"
                                     "TK"));
    popup.stopVideo();

    // A telephone station with the door-code prompt: "12a" typed gives 12.
    // The door opening is logged with a snapshot in the dated folder.
    settings->schreibeCodeTuerOffen(true);
    settings->schreibeProtTuerOffen(true);
    TSingleConfig phoneStation = stationFor(camera);
    phoneStation.telefonIP = "10.77.0.44";
    popup.startVideo(phoneStation, false);
    EXPECT_EQ(door->text(), "release-buzzer");
    QTimer typing;
    typing.setInterval(20);
    QObject::connect(&typing, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* prompt = qobject_cast<ToeffnerForm*>(w);
            if (prompt == nullptr || !prompt->isVisible()) continue;
            typing.stop();
            prompt->codeEdit().insert("1");
            prompt->codeEdit().insert("2");
            prompt->codeEdit().insert("a");
            prompt->findChild<QPushButton*>("okBtn")->click();
        }
    });
    typing.start();
    const std::size_t jpegsHere = jpegsIn(std::filesystem::current_path().string()).size();
    door->click();
    ASSERT_EQ(phone.size(), 1u);
    EXPECT_EQ(phone[0], std::make_pair(std::string("10512FF"), std::string("10.77.0.44")));
    got = device.next(2000ms);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->data, "10512FF");
    const auto logged = jpegsIn(settings->getSavePath("Door 1"));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(readFile(logged[0]).find("User: " + GetUserName()), std::string::npos);
    EXPECT_EQ(jpegsIn(std::filesystem::current_path().string()).size(), jpegsHere);
    popup.stopVideo();
    settings->schreibeCodeTuerOffen(false);
    settings->schreibeProtTuerOffen(false);

    // A camera with a relay output: the form POST to the camera itself.
    TSingleConfig cam = stationFor(camera, config::HikVision);
    cam.camAusgang = true;
    cam.camAusgangSchrift = "Gate";
    cam.tuerDauer = 12;
    cam.UserName = "admin";
    cam.Passwort = "pw";
    popup.startVideo(cam, false);
    door->click();
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& r : camera.requests())
            if (r.method == "POST") return true;
        return false;
    }));
    for (const auto& r : camera.requests()) {
        if (r.method != "POST") continue;
        EXPECT_EQ(r.target, "/remote.cgi");
        EXPECT_EQ(r.body, "CAM_IOSET1=0&CAM_IOSET2=12");
        EXPECT_EQ(r.header("Content-Length"), "26");
    }
    popup.stopVideo();
    EXPECT_TRUE(platform::Thread::terminateDetached(Millis(3000)));
}

TEST_F(PopupNet, SecondCameraShowsInTheInsetAndSwapsOnDoubleClick) {
    LoopbackHttpServer mainCam, secondCam;
    serve(mainCam, {plainJpeg(30, 200, 30)}, steady());
    serve(secondCam, {plainJpeg(200, 30, 30)}, steady());
    TSingleConfig s = stationFor(mainCam);
    withSecondCamera(s, secondCam);
    TVideobild popup;
    popup.startVideo(s, false);
    auto* inset = popup.findChild<VideoImage*>("Image3");
    ASSERT_TRUE(inset->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return inset->pictureCount() >= 2; }));
    const QRect panel = popup.findChild<QFrame*>("Panel2")->geometry();
    EXPECT_EQ(panel.left(), popup.width() * 2 / 3);
    EXPECT_EQ(panel.top(), 55);
    // The inset letterboxes on white; its centre is the second camera.
    EXPECT_TRUE(nearColour(pixelAt(popup, "Image3", inset->width() / 2, inset->height() / 2), 200, 30, 30));
    EXPECT_TRUE(pumpUntil([&] { return nearColour(pixelAt(popup, "Image1", 300, 200), 30, 200, 30); }));

    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(inset, &dbl);
    EXPECT_TRUE(pumpUntil([&] { return nearColour(pixelAt(popup, "Image1", 300, 200), 200, 30, 30); }));
    EXPECT_TRUE(pumpUntil(
        [&] { return nearColour(pixelAt(popup, "Image3", inset->width() / 2, inset->height() / 2), 30, 200, 30); }));
    popup.stopVideo();
}

TEST_F(PopupNet, FaultsShowAndTheWindowStaysOpen) {
    LoopbackHttpServer camera;
    camera.setHandler([](const RecordedRequest&) { return Script::reply(401, "Unauthorized", ""); });
    TVideobild popup;
    TSingleConfig s = stationFor(camera);
    s.ausgang = true;
    s.NeedCredentials = true;
    s.AdminPass = "8516";
    popup.startVideo(s, false);
    auto* label = popup.findChild<QLabel*>("stoerungLbl");
    ASSERT_TRUE(pumpUntil([&] { return label->isVisible(); }));
    EXPECT_EQ(label->text(), "failure 11\nfalse or missing authorization data");
    EXPECT_FALSE(popup.findChild<VideoImage*>("Image1")->isVisible());
    EXPECT_FALSE(popup.findChild<QWidget*>("moxaPanel")->isVisible());
    // The fallback credentials went with the request.
    ASSERT_TRUE(camera.waitForRequests(1, Millis(1000)));
    EXPECT_EQ(camera.requests().at(0).header("Authorization"), "Basic YWRtaW5pc3RyYXRvcjo4NTE2");
    pumpFor(3500ms);  // no picture ever: no watchdog
    EXPECT_TRUE(popup.isVisible());
    // A close meant for an earlier call is ignored; one without a call
    // number closes.
    platform::MainLoop::instance().post(popup.handle(), platform::WM_CLOSE, 987654);
    pumpFor(100ms);
    EXPECT_TRUE(popup.isVisible());
    platform::MainLoop::instance().post(popup.handle(), platform::WM_CLOSE);
    EXPECT_TRUE(pumpUntil([&] { return !popup.isVisible(); }));
}

TEST_F(PopupNet, StopReturnsWhileADecoderWaitsForTheMainThread) {
    LoopbackHttpServer camera, second;
    serve(camera, {testPattern(160, 120)}, steady(5ms));
    serve(second, {testPattern(160, 120)}, steady(5ms));
    TSingleConfig s = stationFor(camera);
    withSecondCamera(s, second);
    TVideobild popup;
    popup.startVideo(s, false);
    ASSERT_TRUE(pumpUntil([&] { return popup.findChild<VideoImage*>("Image1")->pictureCount() >= 2; }));
    // Both decoders now wait in synchronize() for a main thread that does
    // not pump.
    std::this_thread::sleep_for(300ms);
    const auto before = Clock::now();
    popup.stopVideo();
    EXPECT_LT(Clock::now() - before, 1000ms);
    EXPECT_FALSE(popup.running());
    // The calls they queued run to nothing.
    pumpFor(100ms);
}

TEST_F(PopupNet, DoorFrameEndsItsCallThroughItsOwnMessage) {
    LoopbackHttpServer camera;
    std::vector<std::string> frames{testPattern(160, 120)};
    for (int i = 0; i < 20; ++i) frames.push_back(plainJpeg(0, 0, 0, 160, 120));
    serve(camera, frames, steady(30ms, 1));
    QWidget wall;
    wall.resize(800, 600);
    TmainVideoFrame frame(&wall);
    wall.show();
    int ended = 0;
    int screenSaverStops = 0;
    frame.callEnd = [&](TmainVideoFrame&) { ++ended; };
    frame.setScreenSaverStop([&] { ++screenSaverStops; });
    frame.startVideo(stationFor(camera, config::KorvatServer), false);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(screenSaverStops, 1);
    ASSERT_TRUE(pumpUntil([&] { return ended == 1; }));
    EXPECT_FALSE(frame.isVisible());

    // The video-only time of a call: 1 s, also after a refresh.
    serve(camera, {testPattern(160, 120)}, steady());
    TSingleConfig videoOnly = stationFor(camera);
    videoOnly.videoOnly = true;
    videoOnly.tuerDauer = 1;
    frame.startVideo(videoOnly, false);
    pumpFor(500ms);
    frame.refreshVideoOnly();
    const auto refreshed = Clock::now();
    ASSERT_TRUE(pumpUntil([&] { return ended == 2; }));
    EXPECT_GE(Clock::now() - refreshed, 950ms);
    EXPECT_LT(Clock::now() - refreshed, 2500ms);

    // A stalled stream keeps its last picture: no watchdog in the frame.
    serve(camera, {testPattern(160, 120)}, steady(20ms, 3));
    frame.startVideo(stationFor(camera), false);
    pumpFor(3500ms);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(ended, 2);

    // 1037 ends it like the close button.
    platform::MainLoop::instance().post(frame.handle(), platform::WMTUERCLOSE);
    EXPECT_TRUE(pumpUntil([&] { return ended == 3; }));
}

TEST_F(PopupNet, ARecordingThatCannotBeCreatedDoesNotEndTheCall) {
    // The picture path is a file: no folder can be made below it.
    const std::string file = folder.write("not-a-folder", "x");
    settings->schreibeStoreVideo(true);
    settings->schreibeFirstPictPath(file + "/");
    LoopbackHttpServer camera;
    serve(camera, {testPattern(160, 120)}, steady());
    QWidget wall;
    TmainVideoFrame frame(&wall);
    wall.show();
    frame.startVideo(stationFor(camera), false);
    ASSERT_TRUE(pumpUntil([&] { return frame.findChild<VideoImage*>("videoImage")->pictureCount() >= 3; }));
    EXPECT_TRUE(frame.isVisible());
    QMessageBox* box = frame.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().startsWith("The path for storing images is invalid: \n"));
    EXPECT_TRUE(frame.session().mainDecoder()->recordingFileName().empty());
    frame.stopVideo();

    // The popup does not try: it says so once and shows the stream.
    TVideobild popup;
    popup.startVideo(stationFor(camera), false);
    ASSERT_TRUE(pumpUntil([&] { return popup.findChild<VideoImage*>("Image1")->pictureCount() >= 3; }));
    ASSERT_NE(popup.findChild<QMessageBox*>(), nullptr);
    EXPECT_EQ(popup.findChild<QMessageBox*>()->text().toStdString(),
              "The path for storing images is invalid: \n" + file + "/");
    popup.stopVideo();
}

// With OCULON_SCREENSHOT_DIR set, shows the popup and the door frame on the
// real display with a live test picture and saves popup-*.png there (run
// under Xvfb with QT_QPA_PLATFORM=xcb).
TEST_F(PopupNet, Screenshots) {
    const char* dir = std::getenv("OCULON_SCREENSHOT_DIR");
    if (dir == nullptr || *dir == '\0') GTEST_SKIP() << "OCULON_SCREENSHOT_DIR not set";
    QApplication::setApplicationDisplayName("Korvat Oculon");
    settings->schreibeAllowConfig(true);
    QDir().mkpath(QString::fromLocal8Bit(dir));
    const auto save = [dir](QWidget& w, const char* name) {
        const QString file = QString::fromLocal8Bit(dir) + "/popup-" + name + ".png";
        EXPECT_TRUE(w.grab().save(file, "PNG")) << file.toStdString();
    };
    LoopbackHttpServer camera, yard;
    serve(camera, {testPattern(640, 480), testPattern(640, 480, 20)}, steady(100ms));
    serve(yard, {testPattern(320, 240, 60)}, steady(100ms));

    {
        TSingleConfig s = stationFor(camera, config::AxisCam);
        s.commonName = "Front door";
        s.camAusgang = true;
        s.camAusgangSchrift = "Open door";
        withSecondCamera(s, yard);
        TVideobild popup;
        popup.startVideo(s, false);
        pumpUntil([&] { return popup.findChild<VideoImage*>("Image3")->pictureCount() >= 3; });
        pumpFor(600ms);
        save(popup, "live");
        popup.stopVideo();
    }
    {
        TSingleConfig s = stationFor(camera, config::KorvatServer);
        s.Name = "Entrance";
        s.eingang = true;
        s.eingangSchriftEin = "Door open";
        s.ausgang = true;
        s.ausgangSchrift = "Open door";
        s.moxaIP = "127.0.0.1";
        TVideobild popup;
        popup.startVideo(s, false);
        popup.setInput(true);
        pumpUntil([&] { return popup.findChild<VideoImage*>("Image1")->pictureCount() >= 3; });
        pumpFor(600ms);
        save(popup, "input");
        popup.stopVideo();
    }
    {
        TSingleConfig s = stationFor(camera, config::AxisCam);
        s.camAusgang = true;
        s.camAusgangSchrift = "Open door";
        s.ohneBT = true;
        QWidget wall;
        wall.resize(TmainVideoFrame::kWidth, TmainVideoFrame::kHeight);
        TmainVideoFrame frame(&wall);
        wall.show();
        frame.startVideo(s, false);
        pumpUntil([&] { return frame.findChild<VideoImage*>("videoImage")->pictureCount() >= 3; });
        pumpFor(600ms);
        save(frame, "frame");
        frame.stopVideo();
    }
}

}  // namespace
}  // namespace oculon::video::ui

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    oculon::platform::QtLoopBackend backend;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
