#ifndef SCREEN_SELECT_GROUP_H
#define SCREEN_SELECT_GROUP_H

// The song group the music selection shows next: "ALL MUSIC" and the
// groups of the songs playable in the current style, with the highlighted
// group's banner, song count and titles. With the preference
// ShowSelectGroup off it passes straight on with every song.

#include "core/global.h"
#include "actors/BitmapText.h"
#include "engine/ScreenWithMenuElements.h"
#include "sound/RandomSample.h"
#include "widgets/FadingBanner.h"
#include "widgets/GroupList.h"
#include "widgets/MusicList.h"
#include <vector>

class Song;
class Style;

class ScreenSelectGroup: public ScreenWithMenuElements
{
public:
	explicit ScreenSelectGroup( const CStdString &sName );
	~ScreenSelectGroup() override;

	void Init() override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	void MenuUp( PlayerNumber pn ) override;
	void MenuDown( PlayerNumber pn ) override;
	void MenuLeft( PlayerNumber pn ) override { MenuUp( pn ); }
	void MenuRight( PlayerNumber pn ) override { MenuDown( pn ); }
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenWithMenuElements::MenuUp;
	using ScreenWithMenuElements::MenuDown;
	using ScreenWithMenuElements::MenuLeft;
	using ScreenWithMenuElements::MenuRight;
	using ScreenWithMenuElements::MenuStart;
	using ScreenWithMenuElements::MenuBack;

	static const char *const ALL_MUSIC;
	// "ALL MUSIC" and the groups, in byte order, of the songs that are
	// shown, unlocked and have steps for the style (any, without one); each
	// group's songs by title.
	static void BuildGroups( const std::vector<Song *> &vpAll, const Style *pStyle, std::vector<CStdString> &asNames,
		std::vector<std::vector<Song *>> &aSongs );
	const std::vector<CStdString> &GetGroupNames() const { return m_asGroupNames; }
	const std::vector<Song *> &GetSongsOfGroup( int i ) const { return m_aGroupSongs[i]; }
	const GroupList &GetGroupList() const { return m_GroupList; }
	bool HasChosen() const { return m_bChosen; }

private:
	void AfterChange();
	void Move( int iDir );
	std::vector<Actor *> Actors();

	std::vector<CStdString> m_asGroupNames;
	std::vector<std::vector<Song *>> m_aGroupSongs;
	bool m_bChosen = false;
	bool m_bShown = false;

	Actor *m_pExplanation = nullptr, *m_pFrame = nullptr, *m_pContents = nullptr;
	FadingBanner m_Banner;
	BitmapText m_textNumber;
	MusicList m_MusicList;
	GroupList m_GroupList;
	RandomSample m_soundChange;
};

#endif
