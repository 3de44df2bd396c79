program Shapes;
type
  Shape = class
    name: string;
    constructor Create(aName: string);
    function Area: real;
    procedure Describe; overload;
  private
    id: integer;
  protected
    procedure Touch(var count: integer; const step: integer);
  end;
  Circle = class(Shape)
    radius: real;
    function Area: real; override;
  end;
  Point = record
    x, y: real;
  end;

constructor Shape.Create(aName: string); forward;
function Shape.Area: real; forward;

function Circle.Area: real;
begin
  Area := 3.14159 * radius * radius
end;

procedure Shape.Describe;
begin
  writeln(name, ': ', Area)
end; overload;

var
  c: Circle;
  p: Point;
begin
  c := Circle.Create('unit circle');
  c.radius := 1;
  p.x := c.Area;
  c.Describe
end.
