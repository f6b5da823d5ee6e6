#pragma once

// The two shelves of the media library; adult content is kept apart from the rest.
enum class MediaLibrarySection { normal, adult };
