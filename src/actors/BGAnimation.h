#ifndef BG_ANIMATION_H
#define BG_ANIMATION_H

// What stands behind a screen: a folder holding "BGAnimation.ini" (layer
// sections, imports of other folders, frame and scroller settings, a
// declared length) or simply pictures and movies whose names carry effect
// words. A scroller that owns its layers; it scrolls only when the file
// turns that on. Theme and song folders are untrusted: imports that loop
// back or nest too deep are skipped with a warning.

#include "actors/ActorScrollerAutoDeleteChildren.h"
#include <vector>

class BGAnimation: public ActorScrollerAutoDeleteChildren
{
public:
	BGAnimation() = default;
	~BGAnimation() override;

	void LoadFromAniDir( const CStdString &sDir, bool bGeneric = true );
	void AddLayersFromAniDir( const CStdString &sDir, const XmlNode *pIni, bool bGeneric );
	void LoadFromNode( const CStdString &sDir, const XmlNode *pNode ) override;
	void Unload() { DeleteAllChildren(); }

	// How deep "Import" may nest; deeper is taken for a loop and skipped,
	// which would otherwise recurse until the stack ran out.
	static constexpr int MAX_IMPORT_DEPTH = 16;

private:
	void AddLayers( const CStdString &sDir, const XmlNode *pIni, bool bGeneric, std::vector<CStdString> &asChain );
};

#endif
