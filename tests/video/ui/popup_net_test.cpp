// The popup and the wall's door frame as real windows (offscreen) on
// loopback camera streams: pictures arrive and the first one is saved, the
// window keeps the picture's aspect, a snapshot keeps the picture of the
// press, a call ends on a black stream, on the watchdog and on the frame's
// own message, the door button with its prompt and protocol and the
// camera's relay, the second camera swaps into the main picture, faults show
// and go, and a stop while a decoder waits for the main thread returns at once.
// A call's prompts and notices go with it and hold up no other window; its
// Save As holds up none, and stays after it.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "../TestPictures.h"
#include "config/cfgUnit.h"
#include "gui/QtTestKit.h"
#include "platform/MainLoop.h"
#include "platform/Registry.h"
#include "support/ChildProcess.h"
#include "support/FileSizeLimit.h"
#include "support/LoopbackHttpServer.h"
#include "video/LichtThread.h"
#include "video/SnapshotNames.h"
#include "video/ui/FileChooser.h"
#include "video/ui/HauptProgramm.h"
#include "video/ui/SmallPrompts.h"
#include "video/ui/tuerVideo.h"

namespace oculon::video::ui {
namespace {

using namespace std::chrono_literals;
using config::TSingleConfig;
using test::barsJpeg;
using test::jpegOf;
using testsupport::LoopbackHttpServer;
using testsupport::Millis;
using testsupport::MjpegOptions;
using testsupport::pumpFor;
using testsupport::pumpUntil;
using testsupport::RecordedRequest;
using testsupport::Script;
using Clock = std::chrono::steady_clock;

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

bool shows(QWidget& w, const char* image, int x, int y, test::Rgb colour) {
    const QRgb c = w.findChild<VideoImage*>(QString::fromLatin1(image))->bitmap().pixel(x, y);
    return test::near({qRed(c), qGreen(c), qBlue(c)}, colour);
}

// The save dialog opens once the picture folder has answered the worker, in
// a window of its own that takes the keyboard.
FileChooser* saveDialogOpens() {
    FileChooser* dialog = nullptr;
    pumpUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* chooser = qobject_cast<FileChooser*>(w); chooser && chooser->isVisible()) dialog = chooser;
        return dialog != nullptr && dialog->isActiveWindow() && QApplication::focusWidget() != nullptr;
    });
    return dialog;
}

// What the dialog proposes: the folder it shows and the name, without type.
std::string proposedBy(FileChooser& dialog) {
    return dialog.folder() + "/" + testsupport::child<QLineEdit>(dialog, "fileNameEdit").text().toStdString();
}

int pictures(QWidget& w, const char* image = "Image1") {
    return w.findChild<VideoImage*>(QString::fromLatin1(image))->pictureCount();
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

    // A camera that streams `frames` every `interval`, `repeat` times, for
    // every GET and answers any other request (the relay POST) with 200.
    static void serve(LoopbackHttpServer& server, std::vector<std::string> frames, Millis interval = 40ms,
                      std::size_t repeat = 1000) {
        MjpegOptions o;
        o.interval = interval;
        o.repeat = repeat;
        o.holdOpenAtEnd = true;
        server.setHandler([frames, o](const RecordedRequest& r) {
            return r.method == "GET" ? Script::mjpeg(frames, o) : Script::reply(200, "OK", "");
        });
    }
    // Five pictures, the end of the stream, and when the decoder connects
    // again a steady stream.
    static void stopsThenServes(LoopbackHttpServer& camera, const std::string& picture) {
        camera.enqueue(Script::mjpeg({picture}, {.interval = 10ms, .repeat = 5}));
        camera.enqueue(Script::mjpeg({picture}, {.interval = 10ms, .repeat = 1000, .holdOpenAtEnd = true}));
    }
    // The fault of a camera that stopped goes with its next picture.
    static void comesBack(QWidget& view, const char* fault, const char* image) {
        auto* label = view.findChild<QLabel*>(fault);
        ASSERT_TRUE(pumpUntil([&] { return label->isVisible(); }));
        const int before = pictures(view, image);
        ASSERT_TRUE(pumpUntil([&] { return pictures(view, image) > before; }));
        EXPECT_TRUE(!label->isVisible() && view.findChild<VideoImage*>(image)->isVisible());
    }
    // One picture, then black ones.
    static void serveBlack(LoopbackHttpServer& server) {
        std::vector<std::string> frames{barsJpeg(160, 120)};
        frames.resize(21, jpegOf(test::kBlack, 160, 120));
        serve(server, frames, 30ms, 1);
    }

    testsupport::TempDir folder;
    std::unique_ptr<config::TVideoConfig> settings;
};

}  // namespace

TEST_F(PopupNet, ShowsTheStreamSavesTheFirstPictureAndKeepsTheAspect) {
    settings->schreibeStoreFirstPict(true);
    settings->schreibeAllowConfig(true);
    LoopbackHttpServer camera;
    serve(camera, {barsJpeg(320, 180), barsJpeg(320, 180, 40)});
    TVideobild popup;
    int ended = 0, screenSaverStops = 0;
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
    EXPECT_EQ(popup.findChild<QPushButton*>("saver")->text(), "Save picture");

    auto* image = popup.findChild<VideoImage*>("Image1");
    ASSERT_TRUE(pumpUntil([&] { return image->pictureCount() >= 5; }));
    EXPECT_EQ(camera.requests().at(0).target, "/mjpg/video.mjpg");
    EXPECT_FALSE(camera.requests().at(0).header("Authorization"));
    // A 16:9 picture in a 4:3 window: the window takes the picture's shape.
    EXPECT_NEAR(popup.aspectRatio(), 16.0 / 9.0, 1e-9);
    EXPECT_TRUE(pumpUntil(
        [&] { return std::abs(double(popup.width()) / (popup.height() - kPopupHeaderHeight) - 16.0 / 9.0) < 0.01; }));
    EXPECT_EQ(image->geometry(), QRect(0, 45, popup.width(), popup.height() - 45));
    EXPECT_EQ(popup.minimumSize(), QSize(3, 45 + 3));  // no smaller than 3 x 3 pixels of picture

    // The first picture went into the dated folder as a JPEG.
    std::vector<std::filesystem::path> files;
    ASSERT_TRUE(pumpUntil([&] { return !(files = jpegsIn(settings->getSavePath("Door 1").path)).empty(); }));
    const std::string bytes = readFile(files.at(0));
    const JpegInfo info = readJpegInfo({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    EXPECT_EQ(QSize(info.width, info.height), image->size());
    EXPECT_TRUE(files.at(0).filename().string().ends_with("_Door 1.jpg"));

    popup.close();
    EXPECT_FALSE(popup.isVisible() || popup.running());
    EXPECT_EQ(ended, 1);
}

// A popup at the bottom of the screen that its picture makes taller moves up
// rather than hide its buttons below the screen's edge. Tiled into a tall
// column while the user works elsewhere, it lays out for that size and stores none.
TEST_F(PopupNet, APopupStaysOnTheScreenAndLaysOutForTheSizeTheWindowManagerGives) {
    LoopbackHttpServer camera;
    serve(camera, {barsJpeg(320, 256)});  // 5:4 in a 4:3 window
    TVideobild popup;
    popup.startVideo(stationFor(camera), false);  // its picture comes once the loop runs
    const QRect free = popup.screen()->availableGeometry();
    popup.move(free.left(), free.bottom() + 1 - popup.frameGeometry().height());
    const int height = popup.height();
    ASSERT_TRUE(pumpUntil([&] { return popup.height() > height; }));
    EXPECT_TRUE(free.contains(popup.frameGeometry())) << popup.frameGeometry().bottom();

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    popup.resize(480, 1028);
    const int before = pictures(popup);
    ASSERT_TRUE(pumpUntil([&] { return pictures(popup) >= before + 2; }));
    EXPECT_EQ(popup.size(), QSize(480, 1028));
    EXPECT_EQ(testsupport::child<VideoImage>(popup, "Image1").geometry(), QRect(0, 344, 480, 384));
    EXPECT_EQ(popup.wantedPlace().width, 640);
}

TEST_F(PopupNet, SnapshotIsThePictureAndTimeOfThePress) {
    settings->schreibeAllowConfig(true);
    LoopbackHttpServer camera;
    // About a second of red, then blue for as long as the test needs.
    std::vector<std::string> frames(25, jpegOf({230, 20, 20}, 320, 240));
    frames.resize(400, jpegOf({20, 20, 230}, 320, 240));
    serve(camera, frames, 40ms, 1);
    TSingleConfig station = stationFor(camera);
    // A dot in the name is no file type; a name in a device's Latin-1 bytes
    // is proposed with its letters.
    station.Name = "Gate\xFC 1.5";
    TVideobild popup;
    popup.startVideo(station, false);
    auto* image = popup.findChild<VideoImage*>("Image1");
    const auto centre = [&](test::Rgb c) { return shows(popup, "Image1", image->width() / 2, image->height() / 2, c); };
    ASSERT_TRUE(pumpUntil([&] { return centre({230, 20, 20}); }));

    auto* saver = popup.findChild<QPushButton*>("saver");
    const std::time_t pressed = std::time(nullptr);
    QTest::mouseClick(saver, Qt::LeftButton);
    auto* dialog = saveDialogOpens();
    ASSERT_NE(dialog, nullptr);
    // The stream turns blue and the clock moves on while the user chooses.
    EXPECT_TRUE(pumpUntil([&] { return centre({20, 20, 230}); }));
    pumpFor(1100ms);
    std::string proposed = proposedBy(*dialog);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    const std::string name = std::filesystem::path(proposed).filename().string();
    std::tm at{};
    localtime_r(&pressed, &at);
    EXPECT_EQ(name.substr(0, 20), GetFileName(at, "").substr(0, 20)) << name;
    EXPECT_NE(name.find("Gate\u00fc 1.5"), std::string::npos) << name;
    std::string bytes;
    ASSERT_TRUE(pumpUntil([&] { return !(bytes = readFile(proposed + ".jpg")).empty(); })) << proposed;
    const Image saved = decodeJpeg({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    const std::uint8_t* mid = saved.row(saved.height / 2) + (saved.width / 2) * 4;
    EXPECT_GT(mid[2], 180) << "the saved picture is not the one shown at the press";
    EXPECT_LT(mid[0], 80);

    // On a full disk nothing is left, and the user learns which file and why.
    QTest::mouseClick(saver, Qt::LeftButton);
    ASSERT_NE(dialog = saveDialogOpens(), nullptr);
    proposed = proposedBy(*dialog);
    QMessageBox* box = nullptr;
    {
        testsupport::FileSizeLimit full(1000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        pumpUntil([&] { return (box = popup.findChild<QMessageBox*>()) != nullptr; });
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), "The picture was not saved:\n" + proposed + ".jpg: File too large");
    // The first one only, and no temporary.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(proposed).parent_path()), {}), 1);
    // Read and failing again, it comes back as a new notice that says so.
    testsupport::clickAsUser(*box->button(QMessageBox::Ok));
    ASSERT_TRUE(pumpUntil([&] { return popup.findChild<QMessageBox*>() == nullptr; }));
    QTest::mouseClick(saver, Qt::LeftButton);
    ASSERT_NE(saveDialogOpens(), nullptr);
    {
        testsupport::FileSizeLimit full(1000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        pumpUntil([&] { return (box = popup.findChild<QMessageBox*>()) != nullptr; });
    }
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().endsWith(": File too large\nTimes so far: 2")) << box->text().toStdString();
    popup.stopVideo();
}

TEST_F(PopupNet, ClosesOnTheWatchdogOrABlackStreamOrTellsTheOwner) {
    // Three seconds after the last picture.
    LoopbackHttpServer camera;
    serve(camera, {barsJpeg(160, 120)}, 50ms, 4);
    TVideobild popup;
    int ended = 0;
    popup.callEnd = [&](TVideobild&) { ++ended; };
    popup.startVideo(stationFor(camera), false);
    ASSERT_TRUE(pumpUntil([&] { return pictures(popup) >= 4; }));
    auto last = Clock::now();
    ASSERT_TRUE(pumpUntil([&] { return !popup.isVisible(); }, 6000ms));
    EXPECT_GE(Clock::now() - last, 2800ms);
    EXPECT_LT(Clock::now() - last, 5000ms);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(pictures(popup), 4);

    // A black stream closes it before any watchdog, showing no black picture.
    serveBlack(camera);
    const TSingleConfig s = stationFor(camera, config::KorvatServer);
    popup.startVideo(s, false);
    ASSERT_TRUE(pumpUntil([&] { return pictures(popup) == 5; }));  // the picture count goes on
    last = Clock::now();
    ASSERT_TRUE(pumpUntil([&] { return !popup.isVisible(); }));
    EXPECT_LT(Clock::now() - last, 2800ms);
    EXPECT_EQ(pictures(popup), 5);
    pumpFor(300ms);
    EXPECT_EQ(ended, 2);  // the decoder's further reports end nothing more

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
    EXPECT_GT(pictures(*preview), 3);
    preview->close();
    EXPECT_TRUE(pumpUntil([&] { return preview.isNull(); }));
}

// A call's "Save picture" dialog holds up no window, its own call's door
// button included, and stays when its call ends: the picture of the click
// is saved under the name the user gives it.
TEST_F(PopupNet, ACallsSaveDialogHoldsUpNoWindowAndOutlivesItsCall) {
    settings->schreibeAllowConfig(true);
    LoopbackHttpServer camera;
    serve(camera, {barsJpeg(160, 120)});
    TSingleConfig station = stationFor(camera);
    station.telefonIP = "10.77.0.44";
    station.tuerCode = "12";
    TVideobild popup, further;
    int opened = 0;
    for (TVideobild* p : {&popup, &further}) {
        p->sendFunctionLindavor = [&](const std::string&, const std::string&) { ++opened; };
        p->startVideo(station, false);
    }
    ASSERT_TRUE(pumpUntil([&] { return pictures(popup) >= 1 && pictures(further) >= 1; }));
    const auto openDoor = [](TVideobild& p) {
        p.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
        QTest::mouseClick(&testsupport::child<QPushButton>(p, "tuerOeffner"), Qt::LeftButton);
    };

    popup.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&popup));
    QTest::mouseClick(&testsupport::child<QPushButton>(popup, "saver"), Qt::LeftButton);
    const QPointer<FileChooser> dialog = saveDialogOpens();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
    openDoor(popup);
    EXPECT_EQ(opened, 1) << "the call's own dialog holds up its door";
    openDoor(further);
    EXPECT_EQ(opened, 2) << "another call's dialog holds up this call's door";
    further.startVideo(station, false);  // nor is a new call bound to it
    EXPECT_EQ(further.windowHandle()->transientParent(), nullptr);

    platform::MainLoop::instance().post(popup.handle(), platform::WM_CLOSE);
    ASSERT_TRUE(pumpUntil([&] { return !popup.isVisible(); }));
    ASSERT_TRUE(dialog && dialog->isVisible()) << "the dialog went with its call";
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    auto& name = testsupport::child<QLineEdit>(*dialog, "fileNameEdit");
    name.selectAll();
    QTest::keyClicks(&name, "kept after the call");
    QTest::keyClick(&name, Qt::Key_Return);
    const std::string kept = dialog->folder() + "/kept after the call.jpg";
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(kept); })) << kept;
    const std::string bytes = readFile(kept);
    EXPECT_GT(decodeJpeg({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}).width, 0);
    further.stopVideo();

    // A preview that goes leaves its dialog, which goes when cancelled.
    QPointer<TVideobild> preview(new TVideobild());
    preview->startVideo(stationFor(camera), true);
    ASSERT_TRUE(pumpUntil([&] { return pictures(*preview) >= 1; }));
    testsupport::clickAsUser(testsupport::child<QPushButton>(*preview, "saver"));
    const QPointer<FileChooser> left = saveDialogOpens();
    ASSERT_TRUE(left);
    platform::MainLoop::instance().post(preview->handle(), platform::WM_CLOSE);
    EXPECT_TRUE(pumpUntil([&] { return preview.isNull(); }));
    ASSERT_TRUE(left);
    QTest::keyClick(left, Qt::Key_Escape);
    EXPECT_TRUE(pumpUntil([&] { return left.isNull(); }));
}

TEST_F(PopupNet, DoorButtonAsksForTheCodeLogsTheOpeningAndReachesTheCamerasRelay) {
    LoopbackHttpServer camera;
    serve(camera, {barsJpeg(160, 120)});
    TVideobild popup;
    std::vector<std::pair<std::string, std::string>> phone;
    popup.sendFunctionLindavor = [&](const std::string& payload, const std::string& host) {
        phone.emplace_back(payload, host);
    };
    auto* door = popup.findChild<QPushButton*>("tuerOeffner");

    // A telephone station with the door-code prompt: "12a" typed gives 12.
    // The door opening is logged with a snapshot in the dated folder.
    settings->schreibeCodeTuerOffen(true);
    settings->schreibeProtTuerOffen(true);
    TSingleConfig phoneStation = stationFor(camera);
    phoneStation.telefonIP = "10.77.0.44";
    popup.startVideo(phoneStation, false);
    EXPECT_EQ(door->text(), "release-buzzer");
    testsupport::onModal([](QWidget& w) {
        auto* prompt = qobject_cast<ToeffnerForm*>(&w);
        ASSERT_NE(prompt, nullptr);
        for (const char* typed : {"1", "2", "a"}) prompt->codeEdit().insert(typed);
        prompt->findChild<QPushButton*>("okBtn")->click();
    });
    const std::size_t jpegsHere = jpegsIn(std::filesystem::current_path().string()).size();
    door->click();
    EXPECT_EQ(phone, (std::vector<std::pair<std::string, std::string>>{{"10512FF", "10.77.0.44"}}));
    std::vector<std::filesystem::path> logged;
    ASSERT_TRUE(pumpUntil([&] { return (logged = jpegsIn(settings->getSavePath("Door 1").path)).size() == 1; }));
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
    EXPECT_EQ(door->text(), "Gate");
    door->click();
    const auto post = [&]() -> std::optional<RecordedRequest> {
        for (const auto& r : camera.requests())
            if (r.method == "POST") return r;
        return std::nullopt;
    };
    ASSERT_TRUE(pumpUntil([&] { return post().has_value(); }));
    EXPECT_EQ(post()->target, "/remote.cgi");
    EXPECT_EQ(post()->header("Authorization"), "Basic YWRtaW46cHc=");
    EXPECT_EQ(post()->body, "CAM_IOSET1=0&CAM_IOSET2=12");
    EXPECT_EQ(post()->header("Content-Length"), "26");
    popup.stopVideo();
    EXPECT_TRUE(platform::Thread::terminateDetached(Millis(3000)));
}

TEST_F(PopupNet, SecondCameraShowsInTheInsetSwapsOnDoubleClickAndStopsAtOnce) {
    LoopbackHttpServer mainCam, secondCam;
    serve(mainCam, {jpegOf({30, 200, 30}, 320, 240)}, 10ms);
    stopsThenServes(secondCam, jpegOf({200, 30, 30}, 320, 240));
    TSingleConfig s = stationFor(mainCam);
    withSecondCamera(s, secondCam);
    TVideobild popup;
    popup.startVideo(s, false);
    auto* inset = popup.findChild<VideoImage*>("Image3");
    ASSERT_TRUE(inset->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return inset->pictureCount() >= 2; }));
    const QRect panel = popup.findChild<QFrame*>("Panel2")->geometry();
    EXPECT_EQ(panel.topLeft(), QPoint(popup.width() * 2 / 3, 55));
    comesBack(popup, "stoerLabel2", "Image3");
    // The inset letterboxes on white; its centre is the second camera.
    const auto colours = [&](test::Rgb main, test::Rgb second) {
        return shows(popup, "Image1", 300, 200, main) &&
               shows(popup, "Image3", inset->width() / 2, inset->height() / 2, second);
    };
    EXPECT_TRUE(pumpUntil([&] { return colours({30, 200, 30}, {200, 30, 30}); }));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(inset, &dbl);
    EXPECT_TRUE(pumpUntil([&] { return colours({200, 30, 30}, {30, 200, 30}); }));

    // Both decoders now wait in synchronize() for a main thread that does not
    // pump: a stop returns at once all the same.
    std::this_thread::sleep_for(300ms);
    const auto before = Clock::now();
    popup.stopVideo();
    EXPECT_LT(Clock::now() - before, 1000ms);
    EXPECT_FALSE(popup.running());
    pumpFor(100ms);  // the calls they queued run to nothing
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

TEST_F(PopupNet, DoorFrameEndsItsCallThroughItsOwnMessage) {
    LoopbackHttpServer camera;
    serveBlack(camera);
    QWidget wall;
    wall.resize(800, 600);
    TmainVideoFrame frame(&wall);
    wall.show();
    int ended = 0, screenSaverStops = 0;
    frame.callEnd = [&](TmainVideoFrame&) { ++ended; };
    frame.setScreenSaverStop([&] { ++screenSaverStops; });
    frame.startVideo(stationFor(camera, config::KorvatServer), false);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(screenSaverStops, 1);
    ASSERT_TRUE(pumpUntil([&] { return ended == 1; }));
    EXPECT_FALSE(frame.isVisible());

    // A camera that stops and serves again is answered again; 1037 ends the
    // call like the close button. The video-only time and the frame's lack of
    // a watchdog are the call timers' own test.
    stopsThenServes(camera, barsJpeg(160, 120));
    TSingleConfig station = stationFor(camera);
    station.ausgang = true;
    frame.startVideo(station, false);
    comesBack(frame, "stoerLabel", "videoImage");
    EXPECT_TRUE(frame.findChild<QWidget*>("moxaPanel")->isVisible());
    platform::MainLoop::instance().post(frame.handle(), platform::WMTUERCLOSE);
    EXPECT_TRUE(pumpUntil([&] { return ended == 2; }));
}

// A failure that comes back with every call is told in one notice of the
// call, which goes with it, until the user has read it; the recording's
// says how it fares in a line at the picture's edge, changing as it goes on.
TEST_F(PopupNet, ARecordingThatCannotBeCreatedDoesNotEndTheCallAndFailuresAreToldOnce) {
    // The picture path is a file: no folder can be made below it.
    const std::string file = folder.write("not-a-folder", "x");
    settings->schreibeStoreVideo(true);
    settings->schreibeStoreFirstPict(true);
    settings->schreibeFirstPictPath(file + "/");
    LoopbackHttpServer camera;
    serve(camera, {barsJpeg(160, 120)});
    QWidget wall;
    TmainVideoFrame frame(&wall);
    wall.show();
    const std::string dated = settings->wantedSavePath("Door 1");
    const QLabel& line = testsupport::child<QLabel>(frame, "recordingLine");
    const auto boxes = [&](QWidget& view) {
        pumpFor(200ms);
        return view.findChildren<QMessageBox*>();
    };
    const auto call = [&] {
        frame.startVideo(stationFor(camera), false);
        EXPECT_TRUE(pumpUntil([&] { return pictures(frame, "videoImage") >= 3; }));
        return boxes(frame);
    };
    for (const std::string times : {"", "\nTimes so far: 2"}) {
        const auto told = call();
        EXPECT_TRUE(frame.isVisible());
        EXPECT_TRUE(frame.session().mainDecoder()->recordingFileName().empty());
        ASSERT_EQ(told.size(), 1);
        const std::string text = told[0]->text().toStdString();
        EXPECT_TRUE(text.starts_with("The picture was not saved:\n" + dated)) << text;
        EXPECT_TRUE(text.ends_with(".jpg: Not a directory" + times)) << text;
        // The recording's state is a line over the picture's edge, not a box over it.
        EXPECT_TRUE(line.isVisible());
        EXPECT_EQ(line.text().toStdString(),
                  "Not recording: the folder is missing. Recording goes on by itself as soon as writing works again.");
        if (!times.empty()) testsupport::clickAsUser(*told[0]->button(QMessageBox::Ok));
        frame.stopVideo();
        EXPECT_TRUE(boxes(frame).empty());
        EXPECT_FALSE(line.isVisible());
    }
    EXPECT_TRUE(call().empty()) << "told again once read";
    // Writing works again: the line changes as recording goes on by itself.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_TRUE(pumpUntil([&] { return line.text().toStdString() == "Recording again."; },
                          StreamRecording::kRetryInterval + 3s));
    EXPECT_FALSE(frame.session().mainDecoder()->recordingFileName().empty());
    frame.stopVideo();
    std::filesystem::remove_all(file);
    folder.write("not-a-folder", "x");

    // The popup does not try: it says so once and shows the stream.
    TVideobild popup;
    popup.startVideo(stationFor(camera), false);
    ASSERT_TRUE(pumpUntil([&] { return pictures(popup) >= 3; }));
    ASSERT_EQ(boxes(popup).size(), 1);
    EXPECT_EQ(popup.findChild<QMessageBox*>()->text().toStdString(),
              "The path for storing images is invalid: \n" + file + "/");
    popup.stopVideo();
}

// "Save picture" and the door button keep room on both sides of their
// captions in every language, in the popup and in the wall's door frame
// (French needs more than their fixed widths).
TEST_F(PopupNet, ButtonsHoldTheirCaptionsInEveryLanguage) {
    settings->schreibeAllowConfig(true);
    LoopbackHttpServer camera;
    serve(camera, {barsJpeg(320, 240)}, 100ms);
    TSingleConfig station = stationFor(camera);
    station.tuerCode = "12";  // the door button with the catalogue's caption
    station.ausgang = true;
    const auto margin = [](QWidget& view, const char* name) {
        const auto& button = testsupport::child<QPushButton>(view, name);
        EXPECT_TRUE(button.isVisible()) << name;
        const QFontMetrics metrics = button.fontMetrics();
        const int room = (button.width() - metrics.horizontalAdvance(button.text())) / 2;
        return room >= 2 * metrics.averageCharWidth() ? 0 : room;
    };
    QWidget wall;
    wall.resize(TmainVideoFrame::kWidth, TmainVideoFrame::kHeight);
    TmainVideoFrame frame(&wall);
    wall.show();
    for (int language = 0; language < 4; ++language) {
        config::sprache = static_cast<config::TSprachenTyp>(language);
        TVideobild popup;
        popup.startVideo(station, false);
        frame.startVideo(station, false);
        ASSERT_TRUE(pumpUntil([&] { return pictures(popup) >= 1 && pictures(frame, "videoImage") >= 1; }));
        for (QWidget* view : {static_cast<QWidget*>(&popup), static_cast<QWidget*>(&frame)}) {
            SCOPED_TRACE(view->objectName().toStdString() + " in language " + std::to_string(language));
            const char* save = view == &frame ? "saveBtn" : "saver";
            EXPECT_EQ(margin(*view, save), 0) << "room beside the caption";
            EXPECT_EQ(margin(*view, "tuerOeffner"), 0) << "room beside the caption";
            // Still in their corners.
            EXPECT_EQ(testsupport::child<QPushButton>(*view, save).x(), 0);
            const auto& panel = testsupport::child<QWidget>(*view, "moxaPanel");
            EXPECT_GE(panel.geometry().right(), view->width() - 1);
        }
        testsupport::screenshot(wall, QStringLiteral("frame-buttons-%1").arg(language), 600ms);
        popup.stopVideo();
        frame.stopVideo();
    }
}

// A narrow popup, as a further popup or a small stored size makes it, shows
// the station's name whole, in every language (see QtTestKit.h for its
// pictures).
TEST_F(PopupNet, ANarrowPopupShowsTheStationsNameWhole) {
    settings->schreibeAllowConfig(true);
    LoopbackHttpServer camera;
    serve(camera, {barsJpeg(320, 240)}, 100ms);
    TSingleConfig s = stationFor(camera, config::AxisCam);
    s.Name = "Door 127.0.0.3";
    s.camAusgang = true;
    s.camAusgangSchrift = "Open door";
    const auto whole = [](QWidget& popup, const char* name) {
        const auto& label = testsupport::child<QLabel>(popup, name);
        return label.fontMetrics().horizontalAdvance(label.text()) <= label.contentsRect().width();
    };
    for (int language = 0; language < 4; ++language) {
        config::sprache = static_cast<config::TSprachenTyp>(language);
        TVideobild popup;
        popup.resize(480, 405);
        popup.startVideo(s, false);
        ASSERT_TRUE(pumpUntil([&] { return pictures(popup) >= 1; }));
        EXPECT_EQ(popup.width(), 480);
        EXPECT_EQ(testsupport::child<QLabel>(popup, "namePanel").text().trimmed(), "Door 127.0.0.3");
        EXPECT_TRUE(whole(popup, "namePanel")) << "language " << language;
        EXPECT_TRUE(whole(popup, "Panel1")) << "language " << language;
        testsupport::screenshot(popup, QStringLiteral("popup-narrow-%1").arg(language), 600ms);
        popup.stopVideo();
    }
    // Wide enough: the title stays whole.
    TVideobild wide;
    wide.startVideo(s, false);
    EXPECT_EQ(testsupport::child<QLabel>(wide, "Panel1").text().trimmed(), QGuiApplication::applicationDisplayName());
    wide.stopVideo();
}

// The popup with a second camera, with an input, and the door frame, each
// with live test pictures (see QtTestKit.h).
TEST_F(PopupNet, Screenshots) {
    if (!testsupport::screenshotsWanted()) GTEST_SKIP() << "OCULON_SCREENSHOT_DIR not set";
    settings->schreibeAllowConfig(true);
    LoopbackHttpServer camera, yard;
    serve(camera, {barsJpeg(640, 480), barsJpeg(640, 480, 20)}, 100ms);
    serve(yard, {barsJpeg(320, 240, 60)}, 100ms);
    const auto shootPopup = [&](const TSingleConfig& s, const char* name) {
        TVideobild popup;
        popup.startVideo(s, false);
        popup.setInput(s.eingang);
        pumpUntil([&] { return pictures(popup) >= 3 && (s.secondaryName.empty() || pictures(popup, "Image3") >= 3); });
        testsupport::screenshot(popup, name, 600ms);
        popup.stopVideo();
    };
    TSingleConfig live = stationFor(camera, config::AxisCam);
    live.commonName = "Front door";
    live.camAusgang = true;
    live.camAusgangSchrift = "Open door";
    withSecondCamera(live, yard);
    shootPopup(live, "popup-live");
    TSingleConfig input = stationFor(camera, config::KorvatServer);
    input.Name = "Entrance";
    input.eingang = true;
    input.eingangSchriftEin = "Door open";
    input.ausgang = true;
    input.ausgangSchrift = "Open door";
    input.moxaIP = "127.0.0.1";
    shootPopup(input, "popup-input");
    TSingleConfig s = stationFor(camera, config::AxisCam);
    s.camAusgang = true;
    s.camAusgangSchrift = "Open door";
    s.ohneBT = true;
    QWidget wall;
    wall.resize(TmainVideoFrame::kWidth, TmainVideoFrame::kHeight);
    TmainVideoFrame frame(&wall);
    wall.show();
    frame.startVideo(s, false);
    pumpUntil([&] { return pictures(frame, "videoImage") >= 3; });
    testsupport::screenshot(frame, "popup-frame", 600ms);
    frame.stopVideo();
}

}  // namespace oculon::video::ui
