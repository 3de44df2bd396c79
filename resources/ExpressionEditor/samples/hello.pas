/// ST: Hello
program hello;
begin
  writeln('Hello');
end.
