#ifndef DIFFICULTY_METER_H
#define DIFFICULTY_METER_H

// How hard a chart or course is, from up to four optional pieces: a row of
// feet (characters that are frames of a bar graphic), a difficulty graphic,
// the meter number and, for edit charts, the description. Difficulty
// commands play only when the difficulty changes, so a theme's commands act
// as transitions.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/PlayerNumber.h"
#include "themes/ThemeMetric.h"
#include <memory>

class Steps;
class Trail;

class DifficultyMeter: public ActorFrame
{
public:
	DifficultyMeter();
	~DifficultyMeter() override;

	void Load( const CStdString &sMetricsGroup );
	void LoadFromNode( const CStdString &sDir, const XmlNode *pNode ) override;
	void PushSelf( lua_State *L ) override;

	void SetFromSteps( const Steps *pSteps );
	void SetFromTrail( const Trail *pTrail );
	void SetFromMeterAndDifficulty( int iMeter, Difficulty dc );
	void SetFromMeterAndCourseDifficulty( int iMeter, CourseDifficulty cd );
	void SetToNone();
	void SetFromPlayerChoice( PlayerNumber pn );

	static CStdString GetDifficultyCommandName( Difficulty dc );
	static CStdString GetCourseDifficultyCommandName( CourseDifficulty cd );
	// The meter a description beginning "DDR X" is shown as.
	static int ConvertDescriptionMeter( int iMeter );

	const BitmapText &GetFeet() const { return m_textFeet; }
	const BitmapText &GetMeter() const { return m_textMeter; }
	const BitmapText &GetEditDescription() const { return m_textEditDescription; }
	Actor *GetDifficulty() const { return m_pDifficulty.get(); }
	const CStdString &GetCurrentCommand() const { return m_sCurDifficultyCommand; }
	bool IsLoaded() const { return m_bLoaded; }

private:
	void ShowValues( int iMeter, int iDifficulty, const CStdString &sDifficultyCommand, const CStdString &sDescription );
	void CheckCommands( Actor &piece, bool bMetricsLoaded );

	BitmapText m_textFeet;
	CStdString m_sCurDifficultyCommand;
	std::unique_ptr<Actor> m_pDifficulty;
	BitmapText m_textMeter;
	BitmapText m_textEditDescription;

	ThemeMetric<int> NUM_FEET_IN_METER, MAX_FEET_IN_METER, GLOW_IF_METER_GREATER_THAN;
	ThemeMetric<bool> SHOW_FEET, SHOW_DIFFICULTY, SHOW_METER, SHOW_EDIT_DESCRIPTION, AUTO_COLOR_FEET;
	ThemeMetric<CStdString> ZERO_METER_STRING;
	CStdString m_sGroup;
	bool m_bLoaded = false;
	bool m_bAutoColorFeet = false; // AutoColorFeet, when the theme has its feet
};

#endif
