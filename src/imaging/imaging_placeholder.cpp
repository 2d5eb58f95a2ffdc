// Replaced by the first real source of this layer.
namespace quillaby { void ImagingLayerPlaceholder() {} }
