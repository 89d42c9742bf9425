#ifndef MUSIC_WHEEL_ITEM_H
#define MUSIC_WHEEL_ITEM_H

// One visible row of the music wheel. Every piece exists in every row:
// loading a record hides them all and shows the pieces of its type (a
// song's title banner, flag icon and grades; a section, course or mode-menu
// caption; the rainbow text of roulette, random and portal) over one of
// five bars.

#include "core/global.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include "themes/ThemeMetric.h"
#include "widgets/GradeDisplay.h"
#include "widgets/TextBanner.h"
#include "widgets/WheelItemBase.h"
#include "widgets/WheelItemData.h"
#include "widgets/WheelNotifyIcon.h"

class MusicWheelItem: public WheelItemBase
{
public:
	explicit MusicWheelItem( const CStdString &sType = "MusicWheelItem" );
	~MusicWheelItem() override;

	void Load( const WheelItemBaseData *pData ) override { Load( pData, false ); }
	// bExpanded: a section header whose section is open.
	virtual void Load( const WheelItemBaseData *pData, bool bExpanded );
	void RefreshGrades();

	// Read-outs for tools and tests.
	const WheelItemData *GetMusicData() const { return m_pWID; }
	const Sprite &GetSongBar() const { return m_sprSongBar; }
	const Sprite &GetSectionBar() const { return m_sprSectionBar; }
	const Sprite &GetExpandedBar() const { return m_sprExpandedBar; }
	const Sprite &GetModeBar() const { return m_sprModeBar; }
	const Sprite &GetSortBar() const { return m_sprSortBar; }
	const WheelNotifyIcon &GetIcon() const { return m_WheelNotifyIcon; }
	const TextBanner &GetTextBanner() const { return m_TextBanner; }
	const BitmapText &GetSectionText() const { return m_textSection; }
	const BitmapText &GetRouletteText() const { return m_textRoulette; }
	const BitmapText &GetCourseText() const { return m_textCourse; }
	const BitmapText &GetSortText() const { return m_textSort; }
	const GradeDisplay &GetGradeDisplay( PlayerNumber pn ) const { return m_GradeDisplay[pn]; }
	// The name of the bar shown ("song", "section", ...; "" for none).
	CStdString GetShownBarName() const;

private:
	const WheelItemData *m_pWID = nullptr;
	Sprite m_sprSongBar, m_sprSectionBar, m_sprExpandedBar, m_sprModeBar, m_sprSortBar;
	WheelNotifyIcon m_WheelNotifyIcon;
	TextBanner m_TextBanner;
	BitmapText m_textSection, m_textRoulette, m_textCourse, m_textSort;
	GradeDisplay m_GradeDisplay[NUM_PLAYERS];

	ThemeMetric<float> ICON_X, ICON_Y;
	ThemeMetric<apActorCommands> ICON_ON_COMMAND;
	ThemeMetric<float> SONG_NAME_X, SONG_NAME_Y;
	ThemeMetric<apActorCommands> SONG_NAME_ON_COMMAND;
	ThemeMetric<float> SECTION_X, SECTION_Y;
	ThemeMetric<apActorCommands> SECTION_ON_COMMAND;
	ThemeMetric<float> ROULETTE_X, ROULETTE_Y;
	ThemeMetric<apActorCommands> ROULETTE_ON_COMMAND;
	ThemeMetric<float> GRADE_X[NUM_PLAYERS], GRADE_Y[NUM_PLAYERS];
	ThemeMetric<apActorCommands> BANNER_ON_COMMAND;
	ThemeMetric<CStdString> ROULETTE_TEXT, RANDOM_TEXT, PORTAL_TEXT;
};

#endif
