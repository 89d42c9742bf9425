#ifndef SCREEN_UNLOCK_H
#define SCREEN_UNLOCK_H

// An attract screen showing the unlock system: an icon per unlocked song, a
// credits-like scroll of every entry ("???" while locked) and the points
// still missing to the next unlock. With the system off or no entries it
// leaves for its next screen at its first update.

#include "core/global.h"
#include "menus/ScreenAttract.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include <memory>
#include <vector>

class UnlockEntry;

class ScreenUnlock: public ScreenAttract
{
public:
	explicit ScreenUnlock( const CStdString &sName );
	~ScreenUnlock() override;
	void Init() override;

	const BitmapText &GetPointsText() const { return m_textPoints; }
	// Index i is entry i + 1; null where the entry has no song.
	const std::vector<std::unique_ptr<Sprite>> &GetEntryIcons() const { return m_vEntryIcons; }
	// The scroll lines, the closing list's after them.
	const std::vector<std::unique_ptr<BitmapText>> &GetScrollTexts() const { return m_vScrollTexts; }
	const std::vector<std::unique_ptr<Sprite>> &GetScrollIcons() const { return m_vScrollIcons; }
	float GetSecondsPerLine() const { return m_fSecondsPerLine; }

private:
	void BuildScroll( const std::vector<UnlockEntry> &vEntries );
	void BuildClosingList( const std::vector<UnlockEntry> &vEntries );
	BitmapText *AddScrollText( float fX, float fY );
	Sprite *AddScrollIcon( int iEntry, float fX, float fY );

	bool m_bLeaving = false;
	BitmapText m_textPoints;
	std::vector<std::unique_ptr<Sprite>> m_vEntryIcons;
	std::vector<std::unique_ptr<BitmapText>> m_vScrollTexts;
	std::vector<std::unique_ptr<Sprite>> m_vScrollIcons;
	std::vector<int> m_viUnlockedEntries;
	float m_fSecondsPerLine = 0;
};

#endif
