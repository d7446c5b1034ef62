// draw_assets OUTDIR: draws every picture of the programs and saves it as a
// 24-bit BMP file in OUTDIR (normally the repository's assets folder).
// draw_assets --icons OUTDIR: draws the program's icon at every size as
// trelvo-<size>.png with transparency (normally the packaging folder).

#include "app_icon.h"
#include "paint_kit.h"
#include "picture_list.h"
#include "picture_recipes.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// For each listed picture, finds its recipe by name, paints it on a fresh canvas, saves it as BMP
// and reads it back to check the size. A failure is counted and the loop moves on, so one bad
// picture does not stop the rest; the result is 1 if any failed, else 0.
int DrawAll(const QString& outDir)
{
    using namespace tvx;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "draw_assets: cannot create folder %s\n", qPrintable(outDir));
        return 1;
    }
    int failures = 0;
    for (const PictureSpec& spec : PictureList()) {
        const pictures::PictureRecipe* recipe = pictures::RecipeFor(spec.name);
        if (recipe == nullptr) {
            std::fprintf(stderr, "draw_assets: no drawing for %s\n", spec.name);
            ++failures;
            continue;
        }
        const QSize size(spec.width, spec.height);
        QImage image = pictures::NewCanvas(size, recipe->background);
        {
            QPainter painter(&image);
            pictures::PrepareSmooth(painter);
            recipe->paint(painter, size);
        }
        // The picture's name is used unchanged as the file name inside outDir.
        const QString path = QDir(outDir).filePath(QString::fromUtf8(spec.name));
        if (!image.save(path, "BMP")) {
            std::fprintf(stderr, "draw_assets: cannot write %s\n", qPrintable(path));
            ++failures;
            continue;
        }
        // Read it back as the programs will.
        const QImage written(path);
        // A file that cannot be read gives a null image of size 0 by 0, so it also fails this
        // check.
        if (written.size() != size) {
            std::fprintf(
                stderr, "draw_assets: %s does not read back at %dx%d\n", qPrintable(path), spec.width, spec.height);
            ++failures;
        }
    }
    // Written count is listed minus failures: 40 listed with 2 failures prints 38.
    std::printf("draw_assets: %d pictures written to %s\n", int(PictureList().size()) - failures,
        qPrintable(QDir(outDir).absolutePath()));
    return failures == 0 ? 0 : 1;
}

// Unlike DrawAll, this returns 1 at the first file it cannot write and leaves the rest of the
// sizes undrawn.
int DrawIcons(const QString& outDir)
{
    using namespace tvx::pictures;
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "draw_assets: cannot create folder %s\n", qPrintable(outDir));
        return 1;
    }
    for (const int size : AppIconSizes()) {
        // ARGB32 filled transparent keeps the area outside the icon see-through in the PNG.
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            PrepareSmooth(painter);
            PaintAppIcon(painter, size);
        }
        // The size is part of the file name, so each size gets its own file.
        const QString path = QDir(outDir).filePath(QStringLiteral("trelvo-%1.png").arg(size));
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "draw_assets: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::printf(
        "draw_assets: %d icons written to %s\n", int(AppIconSizes().size()), qPrintable(QDir(outDir).absolutePath()));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Fonts need a platform, but no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    // Only exactly "--icons OUTDIR" draws icons; otherwise one argument not starting with '-' is
    // required, and anything else exits with 2.
    if (args.size() == 3 && args.at(1) == QStringLiteral("--icons"))
        return DrawIcons(args.at(2));
    if (args.size() != 2 || args.at(1).startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: draw_assets OUTDIR | draw_assets --icons OUTDIR\n");
        return 2;
    }
    return DrawAll(args.at(1));
}
