#ifndef GROOVE_RADAR_H
#define GROOVE_RADAR_H

// The five-pointed radar of the music selection: for each player the first
// five radar values of the chosen chart (Stream at the top, then Voltage,
// Air, Freeze and Chaos anticlockwise) as a translucent pentagon with an
// outline in the player's colour, over a base graphic and under five labels.
// A change of chart morphs the pentagon in a quarter of a second.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/Sprite.h"
#include "core/PlayerNumber.h"
#include "core/RageTypes.h"

class Steps;

class GrooveRadar: public ActorFrame
{
public:
	enum { NUM_SHOWN_RADAR_CATEGORIES = 5 };

	GrooveRadar();
	~GrooveRadar() override;

	void SetFromSteps( PlayerNumber pn, const Steps *pSteps ) { m_GrooveRadarValueMap.ShowSteps( pn, pSteps ); }
	void PlayTweenOn();
	void PlayTweenOff();

	class GrooveRadarValueMap: public ActorFrame
	{
	public:
		GrooveRadarValueMap();
		void UpdateInternal( float fDeltaTime ) override;
		void DrawPrimitives() override;
		// Null hides the player's pentagon, keeping its values.
		void ShowSteps( PlayerNumber pn, const Steps *pSteps );
		// Shown values straight from radar values (tools and tests).
		void SetValues( PlayerNumber pn, const float fValues[NUM_SHOWN_RADAR_CATEGORIES] );

		float GetRadius() const;
		// Rim point i (0 to 5, the sixth closing the pentagon) as drawn now.
		RageVector2 GetRimPoint( PlayerNumber pn, int i ) const;
		bool IsShown( PlayerNumber pn ) const { return m_bValuesVisible[pn]; }
		float GetPercentTowardNew( PlayerNumber pn ) const { return m_PercentTowardNew[pn]; }
		const Sprite &GetBase() const { return m_sprRadarBase; }

	private:
		void SetTargets( PlayerNumber pn, const float fValues[NUM_SHOWN_RADAR_CATEGORIES] );

		Sprite m_sprRadarBase;
		bool m_bValuesVisible[NUM_PLAYERS];
		float m_PercentTowardNew[NUM_PLAYERS];
		float m_fValuesNew[NUM_PLAYERS][NUM_SHOWN_RADAR_CATEGORIES];
		float m_fValuesOld[NUM_PLAYERS][NUM_SHOWN_RADAR_CATEGORIES];
	};

	GrooveRadarValueMap &GetValueMap() { return m_GrooveRadarValueMap; }
	const GrooveRadarValueMap &GetValueMap() const { return m_GrooveRadarValueMap; }
	const Sprite &GetLabel( int i ) const { return m_sprRadarLabels[i]; }

private:
	GrooveRadarValueMap m_GrooveRadarValueMap;
	Sprite m_sprRadarLabels[NUM_SHOWN_RADAR_CATEGORIES];
};

#endif
