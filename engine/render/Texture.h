#pragma once

#include "engine/core/Color.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct SDL_Surface;

namespace engine {

struct SoftwareImage;
class SoftwareDrawCache;

/// A picture that sprites, images and text draw from. Made from an SVG file (rasterised at the
/// resolution it is drawn at, and again when that resolution changes), a PNG or JPEG file, bytes
/// in memory (a downloaded icon) or pixels. Files are cached by path. A missing or broken source
/// logs one error naming it and gives a placeholder texture (a magenta and grey checkerboard)
/// that draws where the picture should have been; nothing throws.
///
/// Sizes are in the texture's own logical pixels: an SVG's document size, a bitmap's pixel size.
/// Sprite regions are given in these pixels whatever the current raster resolution is.
/// Main thread only. Textures are shared: keep them in a std::shared_ptr.
class Texture {
public:
    enum class Kind { Bitmap, Vector, Pixels, Placeholder };

    /// The texture of an image file: a path inside the assets folder ("art/hero.svg") or an
    /// absolute path. SVG is recognised by its content or the ".svg" ending. Cached by path: the
    /// same path gives the same texture (a placeholder for a bad file, logged once).
    static std::shared_ptr<Texture> Load(const std::string& path);
    /// Decodes PNG, JPEG or SVG bytes (downloaded icons). Not cached; name appears in errors.
    static std::shared_ptr<Texture> LoadFromBytes(std::span<const std::uint8_t> bytes,
                                                  const std::string& name);
    /// A texture of width x height pixels, row by row from the top left; a missing or short
    /// pixel span leaves the rest transparent.
    static std::shared_ptr<Texture> FromPixels(int width, int height, std::span<const Color32> pixels,
                                               const std::string& name);
    /// The placeholder that bad sources get.
    static std::shared_ptr<Texture> Placeholder();
    /// Forgets the path cache (textures still held elsewhere live on).
    static void ClearCache();
    static std::size_t cachedCount();

    /// What every live texture holds together (for benchmarks and memory reports).
    struct Memory {
        std::size_t textures = 0;       // live textures
        std::size_t rasterised = 0;     // of them, with pixels
        std::size_t rasterBytes = 0;    // rasters, and their premultiplied copies for software drawing
        std::size_t sourceBytes = 0;    // SVG documents kept for rasterising again
        std::size_t resampledBytes = 0; // pictures kept already resampled (SoftwareDrawCache)
    };
    static Memory MemoryInUse();

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& name() const { return _name; }
    Kind kind() const { return _kind; }
    bool isPlaceholder() const { return _kind == Kind::Placeholder; }
    /// Why the source could not be used; empty when it could.
    const std::string& error() const { return _error; }

    /// Logical size in the texture's own pixels.
    int width() const { return _width; }
    int height() const { return _height; }

    /// Raster pixels per logical pixel: 1 for bitmaps; for SVG what the last rasterisation used,
    /// 0 before the first one.
    float rasterScale() const;
    /// Whether the pixels exist yet. An SVG texture is rasterised when it is first drawn, at the
    /// size it is drawn at (or by GetPixel, SetRasterScale); a run that draws nothing never
    /// rasterises.
    bool hasRaster() const;
    /// The raster's size in pixels; 0 before the first rasterisation.
    int rasterWidth() const;
    int rasterHeight() const;
    /// Rasterises an SVG now at this scale (clamped so that neither side exceeds 4096 pixels).
    /// Drawing normally picks the scale by itself; this is for tests and loading screens.
    void SetRasterScale(float scale);

    /// The colour at a logical pixel (top-left origin), from the current raster; transparent
    /// outside the texture.
    Color32 GetPixel(int x, int y) const;
    /// Overwrites a block of pixels (Pixels textures: glyph atlases and generated pictures).
    /// Ignored for other kinds. The block is clipped to the texture.
    void SetPixels(int x, int y, int width, int height, std::span<const Color32> pixels);

    /// The engine's drawing records, per frame, how many screen pixels one logical pixel covered;
    /// at the end of the frame an SVG is re-rasterised when that stays far from its raster scale.
    void NoteDrawScale(float screenPixelsPerLogicalPixel);
    /// The look ahead at what the scene will draw (RenderModule) notes the largest size a
    /// renderer will be drawn at, when the renderer says so: the raster made ahead at that size is
    /// then kept by the first draws instead of being made again at their size.
    void NoteLargestDrawScale(float screenPixelsPerLogicalPixel);

    /// A big SVG picture drawn in software is made in tiles: the frame that first draws it makes
    /// the tiles it shows, the compute pool the others in the background. The tiles not made yet
    /// (0 when the raster is whole or there is none).
    std::size_t missingTileCount() const;
    /// Makes every tile not made yet now, waiting for those the pool is making.
    void CompleteTiles();

    struct Impl;

private:
    friend class Graphics;
    friend class RenderModule;
    Texture();
    static std::shared_ptr<Texture> Make(Kind kind, std::string name);
    void BecomePlaceholder(std::string error);
    void Rasterise(float scale);
    /// The raster width for a scale (clamped to the largest raster).
    int RasterWidthFor(float scale) const;
    /// The scale of a first raster: the drawn size noted this frame, else 1.
    float FirstRasterScale() const;
    /// Installs a raster made for `targetWidth`; a failed one (nullptr) keeps the previous
    /// raster, or makes a texture that has none a placeholder.
    /// With `premultiplied` (the software drawing's copy, made beside it) an SVG keeps only that.
    void TakeRaster(void* raster, int targetWidth, SoftwareImage* premultiplied = nullptr); // an SDL_Surface
    /// Makes the first raster of an SVG texture now, when it has none.
    void EnsureRaster();
    /// The raster as an SDL_Surface (made again from the document when only the premultiplied
    /// copy was kept); nullptr when there is no raster.
    SDL_Surface* ReadableSurface();
    /// Whether SVG textures were made since the last call (the render module then measures the
    /// frame's draws first and makes their rasters together).
    static bool TakeNewVectorTextures();
    /// Rasterises, in parallel on the worker pool and this thread, every SVG texture that has
    /// no raster yet and was noted as drawn this frame, each at its drawn size. `ahead`: the
    /// notes came from a pass that looked ahead (RenderModule::RasteriseAhead), not from a
    /// drawn frame: rasters over four million pixels wait for their draw, a guess made before
    /// grows when a larger size is noted, and each raster made is a guess that the first real
    /// draw keeps when it asks for that size and replaces otherwise, so that what is drawn does
    /// not depend on the guess.
    static void RasteriseFirstDrawn(bool ahead = false);
    struct FirstRasters;
    /// The same for the textures noted so far (the cameras' draws), made on the pool by a thread
    /// of their own while the main thread goes on (it measures the interface); nullptr when there
    /// is nothing to make. Later batches leave these textures out until FinishFirstDrawn.
    static std::shared_ptr<FirstRasters> BeginFirstDrawn();
    /// Waits for the batch and installs its rasters (a texture noted larger meanwhile is made
    /// again at that size). Must follow every BeginFirstDrawn, on the main thread.
    static void FinishFirstDrawn(const std::shared_ptr<FirstRasters>& batch);
    static void CollectFirstDrawn(FirstRasters& batch);
    static void InstallFirstDrawn(FirstRasters& batch);
    /// While set, NoteDrawScale notes only textures that have no raster yet or only one made
    /// ahead (a pass that looks ahead at what the scene will draw leaves the sizes of drawn ones
    /// alone).
    static void SetNotingFirstRastersOnly(bool only);
    /// The measuring pass notes which part of the texture a draw shows (logical pixels).
    void NoteShownPart(float x0, float y0, float x1, float y1);
    /// Makes the tiles this part (logical pixels) touches that are not made yet, so that a draw
    /// may read it; takes in the tiles the background has finished.
    void EnsureTiles(float x0, float y0, float x1, float y1);
    /// Starts the compute pool on the tiles that the last first-drawn frame left (called when a
    /// drawn frame begins).
    static void StartBackgroundTiles();
    /// Copies in the tiles the background has finished; makes the whole picture if one failed.
    void TakeFinishedTiles();
    /// Called by Graphics once per drawn frame (`frame` counts them).
    static void EndFrame(std::int64_t frame);
    /// Drops every device texture (the renderer is going away); they are rebuilt on next use.
    static void ReleaseDeviceTextures();
    void* DeviceTexture(void* renderer);
    /// The current raster in premultiplied alpha, for the engine's software drawing; made on
    /// first use and after the raster changes. nullptr when there is no raster.
    const SoftwareImage* SoftwareRaster();
    /// Resampled pictures of this texture kept for the software drawing.
    SoftwareDrawCache& SoftwareCache();
    /// Changes whenever the raster's pixels change.
    std::uint64_t contentGeneration() const;

    std::string _name;
    Kind _kind = Kind::Bitmap;
    std::string _error;
    int _width = 0;
    int _height = 0;
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
