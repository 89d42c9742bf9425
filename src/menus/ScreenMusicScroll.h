#ifndef SCREEN_MUSIC_SCROLL_H
#define SCREEN_MUSIC_SCROLL_H

// An attract screen scrolling every song's title up the screen, one after
// the other. Its length follows the number of songs only.

#include "core/global.h"
#include "menus/ScreenAttract.h"
#include "actors/BitmapText.h"
#include <memory>
#include <vector>

class ScreenMusicScroll: public ScreenAttract
{
public:
	explicit ScreenMusicScroll( const CStdString &sName );
	void Init() override;
	void Update( float fDeltaTime ) override;

	const std::vector<std::unique_ptr<BitmapText>> &GetTitles() const { return m_Titles; }

private:
	std::vector<std::unique_ptr<BitmapText>> m_Titles;
};

#endif
